#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

/** The dry path's delay line: a ring of raw input from which the delayed signal is read and the
    swell events copy their source audio. All channels share one write position. */
class LookaheadBuffer
{
public:
    /** Room kept past the longest look-ahead, from which a swell copies the 60 ms before a hit's
        reach (all of them at rates up to 96 kHz). */
    static constexpr int headroom = 8192;

    /** The ring length for look-aheads up to `longestLatency` samples. */
    static constexpr int lengthFor (int longestLatency) noexcept { return longestLatency + headroom; }

    /** Sizes the ring and resets it. The ring is zeroed even when its size is unchanged: a host that
        prepares again without releasing would otherwise hear stale audio play out of order. */
    void prepare (int numChannels, int length)
    {
        if (numChannels != buffer.getNumChannels() || length != buffer.getNumSamples())
            buffer.setSize (numChannels, length, false, false, true);
        reset();
    }

    /** Silence throughout, written again from the ring's first sample. */
    void reset() noexcept
    {
        buffer.clear();
        writePos = 0;
    }

    int length() const noexcept { return buffer.getNumSamples(); }
    int channels() const noexcept { return buffer.getNumChannels(); }
    /** Where the next input sample goes; the newest one is just before it. */
    int writePosition() const noexcept { return writePos; }
    float sample (int channel, int index) const noexcept { return buffer.getSample (channel, index); }

    /** The longest look-ahead the ring was sized for; 0 before it is prepared. */
    int longestLatency() const noexcept { return juce::jmax (0, length() - headroom); }

    /** `latency`, held to the longest look-ahead the ring holds: a latency computed for an earlier,
        higher rate may still stand for a block after the ring was sized for a lower one. */
    int heldLatency (int latency) const noexcept { return juce::jmin (latency, longestLatency()); }

    /** Copies `count` samples of `channel` in time order into `destination`, the last of them `gap`
        samples older than the newest in the ring. A channel the ring does not hold copies as silence.
        `count + gap` is at most the ring's length. */
    void copyHistory (int channel, int count, int gap, float* destination) const noexcept
    {
        if (count <= 0)
            return;
        if (channel >= channels())
        {
            std::fill (destination, destination + count, 0.0f);
            return;
        }

        // In at most two runs: up to the ring's end, then from its start.
        const int ringLength = length();
        jassert (count + gap <= ringLength);
        const int first = ((writePos - (count + gap)) % ringLength + ringLength) % ringLength;
        const auto* samples = buffer.getReadPointer (channel);
        const int firstRun = std::min (count, ringLength - first);
        std::copy (samples + first, samples + first + firstRun, destination);
        std::copy (samples, samples + (count - firstRun), destination + firstRun);
    }

    /** Replaces the block with the input of `latency` samples ago and stores the block in the ring. */
    void swapBlock (juce::AudioBuffer<float>& audio, int numChannels, int numSamples, int latency) noexcept
    {
        swapRange (audio, numChannels, 0, numSamples, latency);
    }

    /** swapBlock for the `numSamples` samples of `audio` from `startSample` on: a block swapped in
        consecutive ranges ends up exactly as if swapped whole. */
    void swapRange (juce::AudioBuffer<float>& audio, int numChannels, int startSample, int numSamples, int latency) noexcept
    {
        const int ringLength = length();
        if (ringLength <= 0 || numSamples <= 0)
            return;

        // In runs that stay inside the ring and are no longer than the latency, so that no sample of a
        // run is read after being written in the same run: each run is a plain element-wise swap.
        const int longestRun = juce::jmax (1, latency);
        const int channels = juce::jmin (numChannels, buffer.getNumChannels());
        for (int ch = 0; ch < channels; ++ch)
        {
            auto* io = audio.getWritePointer (ch, startSample);
            auto* ring = buffer.getWritePointer (ch);
            int w = writePos;
            int r = w - latency;
            if (r < 0)
                r += ringLength;

            for (int done = 0; done < numSamples;)
            {
                const int run = juce::jmin (numSamples - done, ringLength - w, ringLength - r, longestRun);
                float* block = io + done;
                const float* delayed = ring + r;
                float* incoming = ring + w;
                for (int i = 0; i < run; ++i)
                {
                    const float input = block[i];
                    block[i] = delayed[i];
                    incoming[i] = input;
                }
                done += run;
                w = w + run == ringLength ? 0 : w + run;
                r = r + run == ringLength ? 0 : r + run;
            }
        }

        writePos = static_cast<int> ((static_cast<juce::int64> (writePos) + numSamples) % ringLength);
    }

private:
    juce::AudioBuffer<float> buffer;
    int writePos = 0;
};
