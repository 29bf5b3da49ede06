/*
 * Checks VolumeShape against a plain reference that works one voice and one sample at a time.
 * PlainVolumeShape keeps 32 voices; each waits out its start delay, then reads the envelope table
 * across its length. All voices' gains multiply into one gain per sample, applied to the whole
 * signal or only to a filtered band, with the mix gliding across the block. The test feeds both
 * the same random settings, hits and blocks, copies VolumeShape's table into the reference each
 * block, and requires equal samples and equal voice states after every block.
 */
#include "dsp/VolumeShape.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace
{
/** The Volume Shape written the plain way: one voice and one sample at a time, the table read by
    hand. The module's version reads the table in vectorised pieces and applies whole runs; both must
    give the same samples and leave the voices in the same state. */
class PlainVolumeShape
{
public:
    // A voice is free when inactive with startDelay INT_MAX, pending when inactive with a finite
    // delay, and playing when active.
    struct Voice
    {
        bool active = false;
        int startDelay = INT_MAX;
        int position = 0;
        int length = 0;
        float depth = 1.0f;
    };

    // Seeded like the module, so the probability and mutation draws match.
    explicit PlainVolumeShape (double rate, juce::int64 seed) : sampleRate (rate) { random.setSeed (seed); }

    void updateSettings (const ParameterSnapshot& s)
    {
        enabled = s.isOn<ShapeParameters::enable>();
        lengthMs = juce::jlimit (50.0f, 2000.0f, s.value<ShapeParameters::length>());
        intensity = juce::jlimit (0.0f, 1.0f, s.value<ShapeParameters::intensity>());
        mix = juce::jlimit (0.0f, 1.0f, s.value<ShapeParameters::mix>());
        if (! mixUsed)
            previousMix = mix; // until a block has used a mix, the latest one applies at once
        // The edges are sorted, so a reversed lo and hi give the same band.
        const float lo = std::min (s.value<ShapeParameters::loHz>(), s.value<ShapeParameters::hiHz>());
        const float hi = std::max (s.value<ShapeParameters::loHz>(), s.value<ShapeParameters::hiHz>());
        // The band is used only when narrower than 25 Hz to 19 kHz; otherwise the whole signal is
        // shaped.
        bandLimited = hi < 19000.0f || lo > 25.0f;
        highCoef = coefficient (hi);
        lowCoef = coefficient (lo);
        probability = juce::jlimit (0.0f, 1.0f, s.value<TriggerParameters::probability>());
        mutation = juce::jlimit (0.0f, 1.0f, s.value<TriggerParameters::mutation>());
        dynamics = juce::jlimit (0.0f, 1.0f, s.value<TriggerParameters::dynamics>());
    }

    void trigger (int offset, int latency, const OnsetRecord& onset)
    {
        // A draw happens only when probability is below 1, so at 1 the random sequence does not
        // advance.
        if (! enabled || (probability < 1.0f && random.nextFloat() >= probability))
            return;

        // With dynamics 1, loudness 0.2 gives a depth factor of 0.2, and brightness 1 gives a
        // length scale of 0.6.
        const float depthFactor = 1.0f + dynamics * (onset.loudness - 1.0f);
        const float lengthScale = 1.0f + dynamics * (0.4f - 0.8f * onset.brightness);
        // For example, 200 ms at 48 kHz with scale 1 gives 9600 samples.
        const int length = (int) std::round ((double) lengthMs * sampleRate * 0.001 * (double) lengthScale);

        // Takes the first free slot. Failing that, it takes the voice with the most left to do:
        // samples remaining when playing, or the delay when pending. The lowest index wins ties.
        int slot = -1;
        for (int i = 0; i < 32 && slot < 0; ++i)
            if (! voices[i].active && voices[i].startDelay == INT_MAX)
                slot = i;
        if (slot < 0)
        {
            long long most = -1;
            for (int i = 0; i < 32; ++i)
            {
                const long long remaining = voices[i].active ? voices[i].length - voices[i].position : voices[i].startDelay;
                if (remaining > most)
                {
                    most = remaining;
                    slot = i;
                }
            }
        }

        // The mutation draw comes after the slot search, and only when mutation is above 0.
        const float mutationFactor = mutation > 0.0f ? 1.0f + (2.0f * random.nextFloat() - 1.0f) * mutation * 0.4f : 1.0f;
        // A length below 2 becomes 1, so the table position never divides by zero. A negative
        // start becomes a delay of 0.
        voices[slot] = { false, std::max (0, latency + offset), 0, length < 2 ? 1 : length, depthFactor * onset.strength * mutationFactor };
    }

    void render (juce::AudioBuffer<float>& buffer, int n)
    {
        // A changed mix glides linearly across the block, from the previous block's mix.
        const float fromMix = previousMix;
        const float toMix = mix;
        if (n > 0)
        {
            previousMix = mix;
            mixUsed = true;
        }
        // The glide never reaches toMix within the block: from 0 to 1 over 4 samples gives 0,
        // 0.25, 0.5 and 0.75.
        const auto mixAt = [&] (int j) { return fromMix + (toMix - fromMix) / (float) n * (float) j; };

        if (n == 0)
            return; // an empty block plays nothing and stops nothing
        // Both ends below 0.0001 count as silent. Voices playing or starting in this block are
        // then cleared, and later ones only count down.
        if (! enabled || (fromMix < 0.0001f && toMix < 0.0001f))
        {
            for (auto& voice : voices)
            {
                if (voice.active || (voice.startDelay != INT_MAX && voice.startDelay < n))
                    voice = {}; // a start that comes while silent is dropped
                else if (voice.startDelay != INT_MAX)
                    voice.startDelay -= n;
            }
            return;
        }

        std::vector<float> gain ((size_t) n, 1.0f);
        for (auto& voice : voices)
        {
            if (! voice.active)
            {
                if (voice.startDelay == INT_MAX)
                    continue;
                if (voice.startDelay >= n)
                {
                    voice.startDelay -= n;
                    continue;
                }
                voice.active = true;
            }
            // A voice starting in this block begins at its delay. The delay is then 0, so in later
            // blocks it plays from sample 0.
            const int start = std::max (0, voice.startDelay);
            voice.startDelay = 0;
            for (int j = start; j < n && voice.position < voice.length; ++j)
            {
                // Position 4800 of 9600 gives x = 511.5, mixing table[511] and table[512] equally.
                // Position stays below length, so i1 stays at most 1023.
                const float x = (float) voice.position / (float) voice.length * 1023.0f;
                const int i0 = (int) x;
                const float frac = x - (float) i0;
                const int i1 = std::min (i0, 1022) + 1;
                const float v = (1.0f - frac) * table[(size_t) i0] + frac * table[(size_t) i1];
                // Intensity 0 or depth 0 leaves the factor at 1; intensity and depth of 1 apply
                // the table value as it is.
                gain[(size_t) j] = gain[(size_t) j] * (1.0f + intensity * voice.depth * (v - 1.0f));
                ++voice.position;
            }
            if (voice.position >= voice.length)
                voice = {};
        }

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            float* samples = buffer.getWritePointer (ch);
            // The first channel uses filter state 0, and every other channel state 1.
            const int f = std::min (ch, 1);
            for (int j = 0; j < n; ++j)
            {
                const float x = samples[j];
                if (bandLimited)
                {
                    // Two one-pole low-passes, at hi and then at lo; their difference is the band
                    // the gain scales, while the rest of x passes unchanged.
                    highState[f] += (x - highState[f]) * highCoef;
                    lowState[f] += (highState[f] - lowState[f]) * lowCoef;
                    samples[j] = x + (gain[(size_t) j] - 1.0f) * mixAt (j) * (highState[f] - lowState[f]);
                }
                else
                {
                    // Equals x + (gain − 1) × mix × x, the same mix applied to the full band.
                    samples[j] = x * (1.0f - mixAt (j)) + gain[(size_t) j] * x * mixAt (j);
                }
            }
        }
    }

    CurveTable table{};
    Voice voices[32];

private:
    float coefficient (float hz) const
    {
        // Cutoff is held between 5 Hz and 0.49 of the rate, so a 60000 Hz edge at 48 kHz becomes
        // 23520 Hz.
        const double cutoff = std::min (0.49 * sampleRate, std::max (5.0, (double) hz));
        return (float) (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * cutoff / sampleRate));
    }

    double sampleRate;
    juce::Random random;
    bool enabled = true;
    float lengthMs = 200.0f, intensity = 1.0f, mix = 1.0f, previousMix = 1.0f;
    bool mixUsed = false;
    float probability = 1.0f, mutation = 0.0f, dynamics = 0.0f;
    bool bandLimited = false;
    float highCoef = 1.0f, lowCoef = 0.0f;
    float highState[2]{}, lowState[2]{};
};

ParameterSnapshot randomSettings (juce::Random& r, int scenario, int block)
{
    ParameterSnapshot s;
    s.set<ShapeParameters::enable> (r.nextFloat() > 0.05f ? 1.0f : 0.0f);
    s.set<ShapeParameters::templateChoice> (block % 17 == 0 ? (float) (r.nextInt (9) - 1) : 0.0f); // sometimes outside the list
    s.set<ShapeParameters::length> (20.0f + r.nextFloat() * 2100.0f);
    s.set<ShapeParameters::intensity> (r.nextFloat() * 1.2f - 0.1f);
    s.set<ShapeParameters::mix> (r.nextFloat() < 0.1f ? 0.00005f : r.nextFloat() * 1.2f - 0.1f);
    s.set<ShapeParameters::loHz> (r.nextBool() ? 20.0f : r.nextFloat() * 2000.0f);
    s.set<ShapeParameters::hiHz> (r.nextBool() ? 20000.0f : r.nextFloat() * 60000.0f);
    // Odd scenarios always fire; mutation is drawn only when scenario % 4 is 2 or 3.
    s.set<TriggerParameters::probability> (scenario % 2 != 0 ? 1.0f : r.nextFloat());
    s.set<TriggerParameters::mutation> (scenario % 4 < 2 ? 0.0f : r.nextFloat());
    s.set<TriggerParameters::dynamics> (r.nextFloat());
    return s;
}
} // namespace

/** Random settings, block sizes (empty, tiny and long), latencies and bursts of hits that fill all
    32 slots, at three rates and one to three channels. */
TEST (VolumeShapeReference, RendersAndSchedulesExactlyAsThePlainAlgorithm)
{
    // n never exceeds 12000, so this scratch covers every block.
    std::vector<float> gainScratch (12000);
    for (int scenario = 0; scenario < 30; ++scenario)
    {
        SCOPED_TRACE (testing::Message() << "scenario " << scenario);
        // Rate and channel count both follow scenario % 3, so 44.1 kHz runs mono, 48 kHz stereo
        // and 96 kHz three channels.
        const double rate = std::array<double, 3>{ 44100.0, 48000.0, 96000.0 }[(size_t) scenario % 3];
        const int channels = 1 + scenario % 3;
        juce::Random r (1000 + scenario);

        VolumeShape shape;
        shape.prepare (rate);
        shape.setSeed (77 + scenario);
        PlainVolumeShape plain (rate, 77 + scenario);

        for (int block = 0; block < 300; ++block)
        {
            const auto settings = randomSettings (r, scenario, block);
            shape.updateSettings (settings);
            plain.table = shape.envelopeTable(); // the template formulas are checked on their own
            plain.updateSettings (settings);

            // One block in ten is empty; the rest are 1 to 64 or 1 to 12000 samples.
            const int n = r.nextInt (10) == 0 ? 0 : 1 + r.nextInt (r.nextBool() ? 64 : 12000);
            const int latency = r.nextInt (3) * 12000;
            // One block in eight gets 40 hits, more than the 32 slots. Empty blocks get none,
            // since an offset needs n above 0.
            const int hits = r.nextInt (8) == 0 ? 40 : r.nextInt (3);
            for (int h = 0; h < hits && n > 0; ++h)
            {
                OnsetRecord onset;
                onset.strength = r.nextFloat();
                onset.loudness = r.nextFloat();
                onset.brightness = r.nextFloat();
                const int offset = r.nextInt (n);
                shape.trigger (offset, latency, onset);
                plain.trigger (offset, latency, onset);
            }

            // At least one sample long, even for an empty block.
            juce::AudioBuffer<float> rendered (channels, std::max (1, n));
            for (int ch = 0; ch < channels; ++ch)
                for (int j = 0; j < n; ++j)
                    rendered.setSample (ch, j, r.nextFloat() * 2.0f - 1.0f);
            juce::AudioBuffer<float> expected (rendered);
            shape.render (rendered, n, gainScratch.data());
            plain.render (expected, n);

            for (int ch = 0; ch < channels; ++ch)
                for (int j = 0; j < n; ++j)
                    ASSERT_EQ (rendered.getSample (ch, j), expected.getSample (ch, j)) << "block " << block << ", sample " << j;
            for (size_t v = 0; v < 32; ++v)
            {
                const auto& voice = shape.voice ((int) v);
                const auto& plainVoice = plain.voices[v];
                ASSERT_EQ (voice.active, plainVoice.active) << "block " << block << ", voice " << v;
                ASSERT_EQ (voice.startDelay, plainVoice.startDelay) << "block " << block << ", voice " << v;
                // Free voices are compared only on active and startDelay.
                if (voice.startDelay == INT_MAX)
                    continue;
                ASSERT_EQ (voice.position, plainVoice.position);
                ASSERT_EQ (voice.length, plainVoice.length);
                ASSERT_EQ (voice.depth, plainVoice.depth);
            }
        }
    }
}
