/*
 * Checks the ReverseSwell event builder against PlainSwell, a plain renderer that rebuilds each
 * event sample by sample from the same look-ahead ring. For each case the test sets the module's
 * parameters and copies into PlainSwell the settings, the module's chord offsets, its envelope
 * table and its random state. It then builds the module's events and the plain ones in slot order,
 * riser first, and compares lengths, start delays and samples. Both sides draw spectral phases
 * from generators that start in the same state, so the generator's final state is compared as
 * well.
 */
#include "SwellFixture.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
/** The event renderer written out plainly, one event at a time, sample by sample, as a check on the
    optimised one: same reverb class, JUCE's FFT for the spectral frames. */
struct PlainSwell
{
    double sampleRate = 48000.0;
    int numChannels = 2;
    int mode = 0;
    // Defaults only: the test sets sampleRate and numChannels directly, and take() overwrites the
    // rest from the settings.
    float pitch = 0.0f, colour = 0.0f, loHz = 20.0f, hiHz = 20000.0f, lengthMs = 1400.0f, reverbAmount = 0.4f;

    /** The module's own settings, read the plain way. */
    void take (const ParameterSnapshot& s)
    {
        // The float choice is truncated; 0 selects the reverb engine and any other value the
        // spectral one.
        mode = (int) s.value<SwellParameters::mode>();
        pitch = s.value<SwellParameters::pitch>();
        colour = s.value<SwellParameters::colour>();
        loHz = s.value<SwellParameters::loHz>();
        hiHz = s.value<SwellParameters::hiHz>();
        lengthMs = s.value<SwellParameters::length>();
        reverbAmount = s.value<SwellParameters::reverb>();
    }
    // Semitone offsets, one per voice. Voice offset o reads capture bin k / 2^(o/12), so with o =
    // 12 chord bin 20 holds capture bin 10.
    std::vector<float> chordOffsets { 0.0f };
    // Read at indices 0 to 1023 with linear interpolation.
    CurveTable envelope {};
    // Each spectral hop draws 1025 ints per channel, in channel order, then hop order.
    juce::Random random;

    struct Result
    {
        std::vector<std::vector<float>> samples;
        // Samples from the current block until the event's first sample.
        int startDelay = 0;
    };

    static int nearest (double x) { return (int) std::round (x); }

    // Event length is lengthMs times lengthScale in samples, clamped to [1, 2 s]. A riser is
    // further held to D + min(a, 0), but never below 1. With a = -300 and D = 12000 the riser is
    // at most 11700 samples, which is the time left before a peak that has already passed.
    Result build (bool after, int a, int D, const LookaheadBuffer& lookahead, float lengthScale, float depth)
    {
        // For example, 1400 ms at 48 kHz gives 67200 samples.
        int L = nearest (lengthScale * (lengthMs * sampleRate * 0.001));
        if (L <= 0)
            L = 1;
        else
            L = std::min (L, (int) (2 * sampleRate));
        if (! after)
            L = std::min (L, std::max (D + std::min (a, 0), 1));
        // The capture is 60 ms (2880 samples at 48 kHz), but never longer than the event.
        const int C = std::min (nearest (sampleRate * 60 * 0.001), L);
        const int length = L;

        // Only the spectral engine uses these: a riser sweeps from -pitch up to 0 semitones, a
        // tail from 0 up to pitch.
        const float sweepStart = after ? 0.0f : -pitch;
        const float sweepEnd = after ? pitch : 0.0f;

        std::vector<std::vector<float>> capture ((size_t) numChannels, std::vector<float> ((size_t) C));
        // The capture ends D - a samples before the write position when D > a. With D = 12000 and
        // a = 100, reading starts 14780 samples back. The double modulo keeps ring indices
        // non-negative.
        const int back = C + std::max (0, D - a);
        const int ringLength = lookahead.length();
        // Module channels the ring lacks capture silence, as in the mono-ring cases.
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < C; ++i)
                capture[(size_t) ch][(size_t) i] = ch < lookahead.channels()
                                                       ? lookahead.sample (ch, ((lookahead.writePosition() - back + i) % ringLength + ringLength) % ringLength)
                                                       : 0.0f;

        std::vector<std::vector<float>> engine ((size_t) numChannels, std::vector<float> ((size_t) length));
        if (mode == 0)
            renderReverb (capture, engine, C, length);
        else
        {
            double sum = 0.0;
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < C; ++i)
                    sum += (double) capture[(size_t) ch][(size_t) i] * capture[(size_t) ch][(size_t) i];
            // A single RMS across every channel and capture sample, so each spectral channel is
            // levelled to the same value; an empty capture gives 0.
            const float R = numChannels * C > 0 ? (float) std::sqrt (sum / (numChannels * C)) : 0.0f;
            renderSpectral (capture, engine, C, length, R, sweepStart, sweepEnd);
        }

        // At least 1, so a one-sample event does not divide by zero.
        const int M = std::max (length - 1, 1);
        std::vector<float> readPositions ((size_t) length);
        // Reverb only. The tail reads forward from 0 with a step rising from 1 to 2^(pitch/12).
        // The riser is built backwards from 0 at its last sample, so it plays the reverb reversed,
        // with steps ending at 1. Positions clamp at length - 1.
        if (after)
        {
            readPositions[0] = 0.0f;
            for (int i = 1; i < length; ++i)
                readPositions[(size_t) i] = std::min (readPositions[(size_t) i - 1] + std::exp2 (((float) i / (float) M * pitch) / 12.0f), (float) (length - 1));
        }
        else
        {
            readPositions[(size_t) length - 1] = 0.0f;
            for (int i = length - 2; i >= 0; --i)
                readPositions[(size_t) i] = std::min (readPositions[(size_t) i + 1] + std::exp2 (((float) (i + 1) / (float) M * pitch - pitch) / 12.0f), (float) (length - 1));
        }

        Result result;
        result.samples.assign ((size_t) numChannels, std::vector<float> ((size_t) length));
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& out = result.samples[(size_t) ch];
            const auto& eng = engine[(size_t) ch];
            for (int i = 0; i < length; ++i)
            {
                // The envelope runs 0 to 1 over a riser and 1 to 0 over a tail. At t = 1, q = 1023
                // and i1 is capped to 1023 with f = 0, so the table's end is never overrun.
                const float t = after ? 1.0f - (float) i / (float) M : (float) i / (float) M;
                const float q = t * 1023.0f;
                const int j = std::max ((int) q, 0);
                const int i0 = std::min (j, 1023);
                const int i1 = std::min (j, 1022) + 1;
                const float f = q - (float) i0;
                const float e = envelope[(size_t) i0] * (1.0f - f) + envelope[(size_t) i1] * f;

                float s;
                if (mode == 0)
                {
                    const float pos = readPositions[(size_t) i];
                    const int k0 = std::clamp ((int) pos, 0, length - 1);
                    const int k1 = std::min (k0 + 1, length - 1);
                    const float fr = pos - (float) k0;
                    s = eng[(size_t) k0] * (1.0f - fr) + eng[(size_t) k1] * fr;
                }
                else
                    s = eng[(size_t) i];
                out[(size_t) i] = s * e * depth;
            }

            // Runs only when lo is above 25 Hz or hi below 19 kHz; reversed bounds are swapped. A
            // one-pole lowpass at hi minus a one-pole lowpass at lo of it gives a band-pass.
            // Cutoffs are held to [5 Hz, 0.49 × rate], and each coefficient is 1 - exp(-2π f /
            // rate).
            const float lo = std::min (loHz, hiHz), hi = std::max (loHz, hiHz);
            if (lo > 25.0f || hi < 19000.0f)
            {
                const double aHi = std::exp (-2.0 * juce::MathConstants<double>::pi * std::min (std::max (5.0, (double) hi), 0.49 * sampleRate) / sampleRate);
                const double aLo = std::exp (-2.0 * juce::MathConstants<double>::pi * std::min (std::max (5.0, (double) lo), 0.49 * sampleRate) / sampleRate);
                const float cHi = (float) (1.0 - aHi), cLo = (float) (1.0 - aLo);
                float u = 0.0f, v = 0.0f;
                for (auto& x : out)
                {
                    u = u + (x - u) * cHi;
                    v = v + (u - v) * cLo;
                    x = u - v;
                }
            }
            // Two cascaded one-pole lowpasses whose coefficient moves linearly from cStart to
            // cOpen (18 kHz, or 0.49 × rate if lower). A riser opens toward its end, a tail starts
            // open and closes. fc is interpolated exponentially between two fixed frequencies by
            // colour.
            if (colour > 0.01f)
            {
                const double fc = std::exp (colour * 5.2983173665480363 + (1.0 - colour) * 9.7981270368783022);
                const float cStart = (float) (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * std::min (fc, 0.49 * sampleRate) / sampleRate));
                const float cOpen = (float) (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * std::min (0.49 * sampleRate, 18000.0) / sampleRate));
                float u = 0.0f, v = 0.0f;
                for (int i = 0; i < length; ++i)
                {
                    const float w = after ? 1.0f - (float) i / (float) M : (float) i / (float) M;
                    const float c = cStart + w * (cOpen - cStart);
                    u = u + (out[(size_t) i] - u) * c;
                    v = v + (u - v) * c;
                    out[(size_t) i] = v;
                }
            }
        }
        // A tail starts at the peak, a + D; a riser ends there, so it starts its length earlier.
        // Both are clamped at 0. For a riser with a = 100 and D = 12000, the length is 12000 and
        // the delay 100.
        result.startDelay = after ? std::max (0, a + D) : std::max (0, a + D - length);
        return result;
    }

    void renderReverb (const std::vector<std::vector<float>>& capture, std::vector<std::vector<float>>& engine, int C, int length)
    {
        SchroederReverb reverb;
        reverb.prepare (sampleRate, numChannels);
        reverb.setDamping (0.215f);
        // With the default amount of 0.4, feedback is 0.7 + 0.25 × 0.74 = 0.885.
        reverb.setFeedback (0.7f + 0.25f * (0.6f + 0.35f * reverbAmount));
        reverb.clear();
        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
            {
                // The capture goes in reversed, newest sample first, then zeros, so the reverb
                // rings on for the rest of the event. Channels the reverb lacks give silence.
                const float x = i < C ? capture[(size_t) ch][(size_t) (C - 1 - i)] : 0.0f;
                engine[(size_t) ch][(size_t) i] = ch < reverb.getNumChannels() ? reverb.processSample (ch, x) : 0.0f;
            }
    }

    // Linear interpolation over 1025 bins. Positions outside [0, 1024] and NaN fail the negated
    // test and give 0, so shifted voices fall silent past the top bin.
    static float readSpectrum (const std::vector<float>& m, float p)
    {
        if (! (p >= 0.0f && p <= 1024.0f))
            return 0.0f;
        const int i0 = (int) p;
        const int i1 = std::min (i0, 1023) + 1;
        const float f = p - (float) i0;
        return m[(size_t) i0] * (1.0f - f) + m[(size_t) i1] * f;
    }

    void renderSpectral (const std::vector<std::vector<float>>& capture, std::vector<std::vector<float>>& engine, int C, int length, float R,
                         float startSemitones, float endSemitones)
    {
        // Order 11 gives a 2048-point FFT. The work buffer is 4096 long because the real-only
        // transform uses twice the size for its interleaved output.
        juce::dsp::FFT fft (11);
        std::vector<float> window (2048);
        for (int i = 0; i < 2048; ++i)
            window[(size_t) i] = 0.5f - 0.5f * std::cos ((float) i * 6.2831855f / 2047.0f);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            std::vector<float> work (4096, 0.0f);
            for (int i = 0; i < std::min (C, 2048); ++i)
                work[(size_t) i] = capture[(size_t) ch][(size_t) i] * window[(size_t) i];
            // Magnitudes overwrite the front of the buffer in place, and bins 0 to 1024 are kept.
            fft.performRealOnlyForwardTransform (work.data());
            for (int k = 0; k < 2048; ++k)
                work[(size_t) k] = std::hypot (work[(size_t) (2 * k)], work[(size_t) (2 * k + 1)]);
            std::vector<float> captureSpectrum (work.begin(), work.begin() + 1025);

            std::vector<float> chord (1025, 0.0f);
            for (int k = 0; k <= 1024; ++k)
                for (const float offset : chordOffsets)
                    chord[(size_t) k] += readSpectrum (captureSpectrum, (float) k / std::exp2 (offset / 12.0f));

            auto& out = engine[(size_t) ch];
            std::fill (out.begin(), out.end(), 0.0f);
            std::vector<std::complex<float>> in (2048), result (2048);
            // One hop every 1024 samples, each a 2048-sample frame overlap-added. A 1025-sample
            // event takes 2 hops. The sweep is interpolated by hop start, and its ratio resamples
            // the chord spectrum.
            for (int h = 0; h < length; h += 1024)
            {
                std::vector<float> source = chord;
                if (std::abs (startSemitones) > 0.0001f || std::abs (endSemitones) > 0.0001f)
                {
                    const float semis = startSemitones + ((float) h / (float) std::max (length - 1, 1)) * (endSemitones - startSemitones);
                    const float ratio = std::exp2 (semis / 12.0f);
                    for (int k = 0; k <= 1024; ++k)
                        source[(size_t) k] = readSpectrum (chord, (float) k / ratio);
                }
                for (int k = 0; k <= 1024; ++k)
                {
                    // The top 12 bits of each draw pick one of 4096 phase steps. All 1025 bins
                    // draw, including 0 and 1024, which are overwritten below, so the draw count
                    // depends only on hops and channels.
                    const int j = (int) ((uint32_t) random.nextInt() >> 20);
                    const float theta = (float) j * 6.2831855f * (1.0f / 4096.0f);
                    in[(size_t) k] = { source[(size_t) k] * std::cos (theta), source[(size_t) k] * std::sin (theta) };
                }
                // Conjugate symmetry makes the inverse transform real. DC is zeroed and the
                // Nyquist bin gets its magnitude with no phase.
                for (int k = 1; k <= 1023; ++k)
                    in[(size_t) (2048 - k)] = std::conj (in[(size_t) k]);
                in[0] = { 0.0f, 0.0f };
                in[1024] = { source[1024], 0.0f };
                fft.perform (in.data(), result.data(), true);
                // The last hop is cut at the event's end. Output is scaled by 1/2048 and windowed
                // again.
                const int n = std::min (2048, length - h);
                for (int j = 0; j < n; ++j)
                    out[(size_t) (h + j)] += result[(size_t) j].real() * (1.0f / 2048.0f) * window[(size_t) j];
            }

            double sum = 0.0;
            for (int i = 0; i < length; ++i)
                sum += (double) out[(size_t) i] * out[(size_t) i];
            const float rms = (float) std::sqrt (sum / length);
            // Levels the channel so its RMS equals R. Near-silent output gets gain 0, so a silent
            // segment stays silent even though its phases were drawn.
            const float g = rms > 1e-9f ? R / rms : 0.0f;
            for (auto& x : out)
                x *= g;
            // Linear fades of min(length / 8, 96) samples zero the first and last samples. A
            // 100-sample event gets 12-sample fades.
            const int F = std::min (length / 8, 96);
            for (int i = 0; i < F; ++i)
            {
                out[(size_t) i] *= (float) i / (float) F;
                out[(size_t) (length - 1 - i)] *= (float) i / (float) F;
            }
        }
    }
};
} // namespace

using SwellAgainstPlainRender = SwellFixture;

TEST_F (SwellAgainstPlainRender, EveryEventMatchesTheSampleBySampleRender)
{
    // Both engines, both directions, sweeps both ways, band and colour filters, short and 2 s events,
    // three rates, mono and a ring with fewer channels than the module. The Reverb engine must match
    // to the bit; the Spectral engine up to the rounding of the two transforms. The phase draws must
    // leave the generator in the same state.
    struct Case
    {
        const char* what;
        int mode;
        float pitch, colour, loHz, hiHz, harmony, lengthMs, lengthScale;
        int direction, channels, offset, latency;
        double rate;
        int ringChannels = 2;
    };
    const Case cases[] = {
        { "reverb riser", 0, 0.0f, 0.0f, 20.0f, 20000.0f, 0.0f, 1400.0f, 1.0f, 0, 2, 100, 12000, 48000.0 },
        { "reverb tail", 0, 0.0f, 0.0f, 20.0f, 20000.0f, 0.0f, 1400.0f, 1.0f, 1, 2, 100, 12000, 48000.0 },
        { "reverb both, sweep, filters", 0, 7.0f, 0.4f, 200.0f, 5000.0f, 0.0f, 900.0f, 0.8f, 2, 2, 300, 28800, 48000.0 },
        { "reverb both, down sweep, mono", 0, -24.0f, 0.7f, 9000.0f, 100.0f, 0.0f, 300.0f, 1.3f, 2, 1, 0, 12000, 44100.0 },
        { "reverb both, peak gone by, riser held to the time left", 0, 4.0f, 0.3f, 20.0f, 20000.0f, 0.0f, 1400.0f, 1.0f, 2, 2, -300, 12000, 48000.0 },
        { "reverb short", 0, 5.0f, 0.2f, 20.0f, 20000.0f, 0.0f, 100.0f, 0.05f, 2, 2, 700, 12000, 48000.0 },
        { "reverb tail, steep sweep, low rate", 0, 24.0f, 0.9f, 20.0f, 8000.0f, 0.0f, 1400.0f, 1.0f, 1, 2, 30, 5513, 22050.0 },
        { "reverb, mono ring", 0, -3.0f, 0.0f, 20.0f, 20000.0f, 0.0f, 500.0f, 1.0f, 2, 2, 0, 12000, 48000.0, 1 },
        { "spectral unison", 1, 0.0f, 0.0f, 20.0f, 20000.0f, 0.0f, 1400.0f, 1.0f, 2, 2, 100, 12000, 48000.0 },
        { "spectral octave stack +24", 1, 24.0f, 0.3f, 20.0f, 20000.0f, 7.0f, 1400.0f, 1.0f, 2, 2, 100, 72000, 48000.0 },
        { "spectral octave down, sweep, band", 1, -9.0f, 0.0f, 300.0f, 3000.0f, 2.0f, 700.0f, 1.1f, 2, 1, 50, 26460, 44100.0 },
        { "spectral riser, peak gone by", 1, -5.0f, 0.0f, 20.0f, 20000.0f, 3.0f, 1400.0f, 1.0f, 0, 2, -517, 12000, 48000.0 },
        { "spectral short", 1, 3.0f, 0.0f, 20.0f, 20000.0f, 5.0f, 100.0f, 0.02f, 2, 2, 10, 12000, 48000.0 },
        { "spectral 2049 samples, minor", 1, 0.0f, 0.5f, 20.0f, 20000.0f, 6.0f, 100.0f, 0.426875f, 1, 2, 10, 12000, 48000.0 },
        { "spectral, mono ring", 1, 12.0f, 0.0f, 20.0f, 20000.0f, 1.0f, 400.0f, 1.0f, 2, 2, 0, 12000, 48000.0, 1 },
    };

    for (const auto& c : cases)
    {
        prepareAt (c.rate, c.channels);
        // Rebuilt with the case's channel count, so a ring can have fewer channels than the
        // module.
        ring.prepare (c.ringChannels, DspMath::nearest (1.5 * c.rate) + 8192);
        fillRingWithNoise();
        settings.set<SwellParameters::mode> ((float) c.mode);
        settings.set<SwellParameters::pitch> (c.pitch);
        settings.set<SwellParameters::colour> (c.colour);
        settings.set<SwellParameters::loHz> (c.loHz);
        settings.set<SwellParameters::hiHz> (c.hiHz);
        settings.set<SwellParameters::harmony> (c.harmony);
        settings.set<SwellParameters::length> (c.lengthMs);
        settings.set<SwellParameters::direction> ((float) c.direction);
        settings.set<SwellParameters::templateChoice> (3.0f);
        apply();

        PlainSwell plain;
        plain.sampleRate = c.rate;
        plain.numChannels = c.channels;
        plain.take (settings);
        // Taken from the module after apply(), so the comparison covers rendering rather than
        // chord or envelope choice.
        plain.chordOffsets.clear();
        for (int v = 0; v < swell->chordVoiceCount(); ++v)
            plain.chordOffsets.push_back (swell->chordOffset (v));
        plain.envelope = swell->envelopeTable();
        // Copied before buildEvents, so both sides start their phase draws from the same state.
        plain.random.setSeed (swell->randomState());

        const bool riser = c.direction != 1, tail = c.direction != 0;
        swell->buildEvents (riser, tail, c.offset, c.latency, ring, c.lengthScale, 0.7f);

        int slot = 0;
        // A riser, if built, takes slot 0 and a tail the next slot. Building in that order keeps
        // the draws in step.
        for (const bool after : { false, true })
        {
            if (! (after ? tail : riser))
                continue;
            const auto expected = plain.build (after, c.offset, c.latency, ring, c.lengthScale, 0.7f);
            const auto& event = swell->event (slot);
            ASSERT_EQ (event.length, (int) expected.samples[0].size()) << c.what << " slot " << slot;
            EXPECT_EQ (event.startDelay, expected.startDelay) << c.what << " slot " << slot;
            for (int ch = 0; ch < c.channels; ++ch)
            {
                const auto actual = eventSamples (slot, ch);
                const auto& want = expected.samples[(size_t) ch];
                // Errors are relative to the reference RMS, floored for silent events.
                const double scale = std::max (rms (want), 1e-12);
                double worst = 0.0;
                int worstAt = -1;
                for (size_t i = 0; i < want.size(); ++i)
                {
                    const double d = std::abs ((double) actual[i] - want[i]) / scale;
                    if (d > worst)
                    {
                        worst = d;
                        worstAt = (int) i;
                    }
                }
                // The reverb must match exactly; spectral output may differ by 1e-4 of the RMS.
                const double allowed = c.mode == 0 ? 0.0 : 1e-4;
                EXPECT_LE (worst, allowed) << c.what << " slot " << slot << " ch " << ch << " at " << worstAt << " rms " << scale;
            }
            ++slot;
        }
        // Equal states show that both sides made the same number of draws.
        EXPECT_EQ (swell->randomState(), plain.random.getSeed()) << c.what;
    }
}
