#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The dry path's delay line: a ring of raw input from which the delayed signal is read and the
    swell events copy their source audio. All channels share one write position. */
struct LookaheadBuffer
{
    juce::AudioBuffer<float> buffer;
    int writePos = 0;

    /** Sizes the ring and zeroes it. The ring is zeroed even when its size is unchanged: a host that
        prepares again without releasing would otherwise hear stale audio play out of order. */
    void prepare (int numChannels, int length)
    {
        if (numChannels != buffer.getNumChannels() || length != buffer.getNumSamples())
            buffer.setSize (numChannels, length, false, false, true);
        buffer.clear();
        writePos = 0;
    }

    void clear()
    {
        if (! buffer.hasBeenCleared())
            buffer.clear();
    }

    int length() const noexcept { return buffer.getNumSamples(); }

    /** Replaces the block with the input of `latency` samples ago and stores the block in the ring. */
    void swapBlock (juce::AudioBuffer<float>& audio, int numChannels, int numSamples, int latency) noexcept
    {
        const int ringLength = length();
        if (ringLength <= 0)
            return;

        const int channels = juce::jmin (numChannels, buffer.getNumChannels());
        for (int ch = 0; ch < channels; ++ch)
        {
            auto* io = audio.getWritePointer (ch);
            auto* ring = buffer.getWritePointer (ch);
            int w = writePos;
            int r = w - latency;
            if (r < 0)
                r += ringLength;

            for (int i = 0; i < numSamples; ++i)
            {
                const float input = io[i];
                io[i] = ring[r];
                ring[w] = input;
                if (++w == ringLength)
                    w = 0;
                if (++r == ringLength)
                    r = 0;
            }
        }

        writePos = static_cast<int> ((static_cast<juce::int64> (writePos) + numSamples) % ringLength);
    }
};
