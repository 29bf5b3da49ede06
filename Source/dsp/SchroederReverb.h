#pragma once

#include "dsp/DspMath.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

/** A small Schroeder network per channel: four damped feedback combs in parallel, their sum scaled
    by a quarter, then two all-passes in series. Delays are tuned at 44.1 kHz and scaled to the rate;
    the second channel's delays are 23 samples longer than the first's. */
class SchroederReverb
{
public:
    /** A feedback comb with a one-pole lowpass in its loop. */
    struct Comb
    {
        std::vector<float> buffer;
        int index = 0;
        float feedback = 0.84f;
        float damp = 0.2f;
        float store = 0.0f;

        float process (float input) noexcept
        {
            const float out = step (buffer[(size_t) index], store, damp, feedback, input);
            if (++index == (int) buffer.size())
                index = 0;
            return out;
        }

        /** One sample through a comb whose line holds `slot` at the current position. */
        static float step (float& slot, float& store, float damp, float feedback, float input) noexcept
        {
            const float out = slot;
            store = out * (1.0f - damp) + store * damp;
            slot = input + store * feedback;
            return out;
        }
    };

    /** A Freeverb-style all-pass with gain one half. */
    struct Allpass
    {
        std::vector<float> buffer;
        int index = 0;

        float process (float input) noexcept
        {
            const float out = step (buffer[(size_t) index], input);
            if (++index == (int) buffer.size())
                index = 0;
            return out;
        }

        /** One sample through an all-pass whose line holds `slot` at the current position. */
        static float step (float& slot, float input) noexcept
        {
            const float delayed = slot;
            slot = input + delayed * gain;
            return delayed - input;
        }

        static constexpr float gain = 0.5f;
    };

    static constexpr int combsPerChannel = 4;
    static constexpr int allpassesPerChannel = 2;

    /** Sizes the delay lines of the prepared channels for the rate and zeroes them; the lines of an
        unprepared second channel are released. */
    void prepare (double newSampleRate, int channels)
    {
        numChannels = channels < 2 ? 1 : 2;
        sampleRate = newSampleRate;
        const double scale = sampleRate / 44100.0;

        for (int ch = 0; ch < 2; ++ch)
        {
            const bool used = ch < numChannels;
            const int stretch = ch * channelStretch;
            for (int k = 0; k < combsPerChannel; ++k)
            {
                auto& comb = combs[(size_t) ch][(size_t) k];
                comb.buffer.assign (used ? scaledLength (combTunings[(size_t) k] + stretch, scale) : 0, 0.0f);
                comb.index = 0;
                comb.store = 0.0f;
            }
            for (int k = 0; k < allpassesPerChannel; ++k)
            {
                auto& allpass = allpasses[(size_t) ch][(size_t) k];
                allpass.buffer.assign (used ? scaledLength (allpassTunings[(size_t) k] + stretch, scale) : 0, 0.0f);
                allpass.index = 0;
            }
        }
        clear();
    }

    /** Zeroes every delay line and comb filter state, so the next input starts from silence. */
    void clear() noexcept
    {
        for (auto& channel : combs)
            for (auto& comb : channel)
            {
                std::fill (comb.buffer.begin(), comb.buffer.end(), 0.0f);
                comb.index = 0;
                comb.store = 0.0f;
            }
        for (auto& channel : allpasses)
            for (auto& allpass : channel)
            {
                std::fill (allpass.buffer.begin(), allpass.buffer.end(), 0.0f);
                allpass.index = 0;
            }
    }

    /** One sample through `channel`'s network; `channel` must be below numChannels. */
    float processSample (int channel, float input) noexcept
    {
        float sum = 0.0f;
        for (auto& comb : combs[(size_t) channel])
            sum += comb.process (input);

        float y = sum * combSumScale;
        for (auto& allpass : allpasses[(size_t) channel])
            y = allpass.process (y);
        return y;
    }

    /** Runs `numSamples` samples of every prepared channel through its network in place (`channels`
        holds one pointer per prepared channel): the same arithmetic as processSample on each sample
        in turn, but in runs between the delay lines' wrap points. The combs of both channels share
        one pass, each channel's four as the lanes of one vector, so that eight independent feedback
        loops overlap; each all-pass is a pass of its own, which needs no sample it writes within a
        run and so vectorises. */
    void processBlock (const std::array<float*, 2>& channels, int numSamples) noexcept
    {
        for (int done = 0; done < numSamples;)
        {
            int run = numSamples - done;
            for (int ch = 0; ch < numChannels; ++ch)
                for (const auto& comb : combs[(size_t) ch])
                    run = std::min (run, (int) comb.buffer.size() - comb.index);
            if (numChannels == 2)
                processCombRun<2> ({ channels[0] + done, channels[1] + done }, run);
            else
                processCombRun<1> ({ channels[0] + done, nullptr }, run);
            done += run;
        }

        for (int ch = 0; ch < numChannels; ++ch)
            for (auto& allpass : allpasses[(size_t) ch])
            {
                for (int done = 0; done < numSamples;)
                {
                    const int run = std::min (numSamples - done, (int) allpass.buffer.size() - allpass.index);
                    float* y = channels[(size_t) ch] + done;
                    float* line = allpass.buffer.data() + allpass.index;
                    for (int i = 0; i < run; ++i)
                        y[i] = Allpass::step (line[i], y[i]);
                    allpass.index = advance (allpass.index, run, (int) allpass.buffer.size());
                    done += run;
                }
            }
    }

    void setFeedback (float feedback) noexcept
    {
        for (auto& channel : combs)
            for (auto& comb : channel)
                comb.feedback = feedback;
    }

    void setDamping (float damp) noexcept
    {
        for (auto& channel : combs)
            for (auto& comb : channel)
                comb.damp = damp;
    }

    int getNumChannels() const noexcept { return numChannels; }

    std::array<std::array<Comb, combsPerChannel>, 2> combs;
    std::array<std::array<Allpass, allpassesPerChannel>, 2> allpasses;

private:
    static constexpr std::array<int, combsPerChannel> combTunings { 1116, 1188, 1277, 1356 };
    static constexpr std::array<int, allpassesPerChannel> allpassTunings { 556, 441 };
    static constexpr int channelStretch = 23;
    static constexpr float combSumScale = 0.25f;

    using CombVector = DspMath::Float4; // a channel's combs, one per lane
    static_assert (sizeof (CombVector) == combsPerChannel * sizeof (float));

    static CombVector loadVector (const float* p) noexcept
    {
        CombVector v;
        std::memcpy (&v, p, sizeof (v));
        return v;
    }

    static void storeVector (float* p, CombVector v) noexcept { std::memcpy (p, &v, sizeof (v)); }

    /** Rows become columns: out[k][j] = in[j][k]. */
    static std::array<CombVector, 4> transpose (const std::array<CombVector, 4>& in) noexcept
    {
        const CombVector t0 = __builtin_shufflevector (in[0], in[1], 0, 4, 1, 5);
        const CombVector t1 = __builtin_shufflevector (in[0], in[1], 2, 6, 3, 7);
        const CombVector t2 = __builtin_shufflevector (in[2], in[3], 0, 4, 1, 5);
        const CombVector t3 = __builtin_shufflevector (in[2], in[3], 2, 6, 3, 7);
        return { __builtin_shufflevector (t0, t2, 0, 1, 4, 5), __builtin_shufflevector (t0, t2, 2, 3, 6, 7),
                 __builtin_shufflevector (t1, t3, 0, 1, 4, 5), __builtin_shufflevector (t1, t3, 2, 3, 6, 7) };
    }

    /** The combs of `channelCount` channels over a run that none of their lines wraps within; each
        channel's comb sum replaces its input. A channel's four combs are the lanes of one vector,
        and both channels go through the same loop, so that eight feedback loops overlap. Within the
        run every line position is read (a value written one delay ago) before it is written, so the
        lines are read and written four samples at a time and turned round between sample-major and
        comb-major order in registers. */
    template <int channelCount>
    void processCombRun (const std::array<float*, 2>& samples, int run) noexcept
    {
        std::array<std::array<float*, combsPerChannel>, (size_t) channelCount> lines;
        std::array<CombVector, (size_t) channelCount> stores, damps, keeps, feedbacks;
        for (int ch = 0; ch < channelCount; ++ch)
            for (int k = 0; k < combsPerChannel; ++k)
            {
                auto& comb = combs[(size_t) ch][(size_t) k];
                lines[(size_t) ch][(size_t) k] = comb.buffer.data() + comb.index;
                stores[(size_t) ch][k] = comb.store;
                damps[(size_t) ch][k] = comb.damp;
                keeps[(size_t) ch][k] = 1.0f - comb.damp;
                feedbacks[(size_t) ch][k] = comb.feedback;
            }

        constexpr int group = 4; // samples per read and write of a line
        int i = 0;
        for (; i + group <= run; i += group)
            for (int ch = 0; ch < channelCount; ++ch)
            {
                const auto& line = lines[(size_t) ch];
                float* x = samples[(size_t) ch] + i;
                const CombVector input = loadVector (x);
                std::array<CombVector, combsPerChannel> outs; // outs[k][j]: comb k, sample i + j
                for (int k = 0; k < combsPerChannel; ++k)
                    outs[(size_t) k] = loadVector (line[(size_t) k] + i);

                const auto outsBySample = transpose (outs);
                std::array<CombVector, group> slotsBySample;
                auto& store = stores[(size_t) ch];
                for (int j = 0; j < group; ++j)
                {
                    // Comb::step on every lane.
                    store = outsBySample[(size_t) j] * keeps[(size_t) ch] + store * damps[(size_t) ch];
                    slotsBySample[(size_t) j] = input[j] + store * feedbacks[(size_t) ch];
                }
                const auto slots = transpose (slotsBySample);
                for (int k = 0; k < combsPerChannel; ++k)
                    storeVector (line[(size_t) k] + i, slots[(size_t) k]);

                CombVector sum = 0.0f + outs[0];
                for (int k = 1; k < combsPerChannel; ++k)
                    sum = sum + outs[(size_t) k];
                storeVector (x, sum * combSumScale);
            }

        for (; i < run; ++i)
            for (int ch = 0; ch < channelCount; ++ch)
            {
                float sum = 0.0f;
                for (int k = 0; k < combsPerChannel; ++k)
                {
                    float store = stores[(size_t) ch][k]; // a vector lane cannot be passed by reference
                    sum += Comb::step (lines[(size_t) ch][(size_t) k][i], store, damps[(size_t) ch][k], feedbacks[(size_t) ch][k],
                                       samples[(size_t) ch][i]);
                    stores[(size_t) ch][k] = store;
                }
                samples[(size_t) ch][i] = sum * combSumScale;
            }

        for (int ch = 0; ch < channelCount; ++ch)
            for (int k = 0; k < combsPerChannel; ++k)
            {
                auto& comb = combs[(size_t) ch][(size_t) k];
                comb.store = stores[(size_t) ch][k];
                comb.index = advance (comb.index, run, (int) comb.buffer.size());
            }
    }

    static int advance (int index, int run, int lineLength) noexcept { return index + run == lineLength ? 0 : index + run; }

    static size_t scaledLength (int tuning, double scale) noexcept
    {
        return (size_t) std::max (1, DspMath::nearest (tuning * scale));
    }

    double sampleRate = 48000.0;
    int numChannels = 2;
};
