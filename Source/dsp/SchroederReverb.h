#pragma once

#include "dsp/DspMath.h"

#include <algorithm>
#include <array>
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

    /** Runs `numSamples` samples of `channel` through its network in place: the same arithmetic as
        processSample on each sample in turn, but in runs between the delay lines' wrap points. The
        four combs share one pass, so their independent feedback loops overlap; each all-pass is a pass
        of its own, which needs no sample it writes within a run and so vectorises. */
    void processBlock (int channel, float* samples, int numSamples) noexcept
    {
        auto& channelCombs = combs[(size_t) channel];
        for (int done = 0; done < numSamples;)
        {
            int run = numSamples - done;
            for (const auto& comb : channelCombs)
                run = std::min (run, (int) comb.buffer.size() - comb.index);
            processCombRun (channelCombs, samples + done, run);
            done += run;
        }

        for (auto& allpass : allpasses[(size_t) channel])
        {
            for (int done = 0; done < numSamples;)
            {
                const int run = std::min (numSamples - done, (int) allpass.buffer.size() - allpass.index);
                float* y = samples + done;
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

    /** The combs over a run that none of their lines wraps within; the sum replaces the input. The
        combs' states are held in locals meanwhile, so that they stay in registers. */
    static void processCombRun (std::array<Comb, combsPerChannel>& channelCombs, float* samples, int run) noexcept
    {
        std::array<float*, combsPerChannel> lines;
        std::array<float, combsPerChannel> stores, damps, feedbacks;
        for (size_t k = 0; k < lines.size(); ++k)
        {
            auto& comb = channelCombs[k];
            lines[k] = comb.buffer.data() + comb.index;
            stores[k] = comb.store;
            damps[k] = comb.damp;
            feedbacks[k] = comb.feedback;
        }

        for (int i = 0; i < run; ++i)
        {
            float sum = 0.0f;
            for (size_t k = 0; k < lines.size(); ++k)
                sum += Comb::step (lines[k][i], stores[k], damps[k], feedbacks[k], samples[i]);
            samples[i] = sum * combSumScale;
        }

        for (size_t k = 0; k < lines.size(); ++k)
        {
            auto& comb = channelCombs[k];
            comb.store = stores[k];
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
