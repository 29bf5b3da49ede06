#pragma once

#include "FlatCurve.h"

#include "dsp/DspMath.h"
#include "dsp/swell/ReverseSwell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

/** A prepared Reverse Swell beside a look-ahead ring full of known audio, driven the way the
    processor drives it: settings once per block, events built before the block enters the ring,
    then played block by block. */
class SwellFixture : public ::testing::Test
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int lowLatency = 12000; // "Low (250 ms)" at 48 kHz
    static constexpr int block = 512;

protected:
    void SetUp() override { prepareAt (rate, 2); }

    void prepareAt (double sampleRate, int channels)
    {
        swell = std::make_unique<ReverseSwell>();
        swell->prepare (sampleRate, channels);
        swell->setSeed (42);
        ring.prepare (channels, LookaheadBuffer::lengthFor (DspMath::nearest (1.5 * sampleRate)));
        settings = {};
        settings.set<SwellParameters::length> (1400.0f);
        settings.set<SwellParameters::mix> (1.0f);
        apply();
    }

    void apply() { swell->updateSettings (settings, heldNotes); }

    /** Envelope 1 everywhere, so an event is its engine's output times the depth. */
    void flattenEnvelope() { swell->applyPublishedTable (flatCurve (1.0f)); }

    /** Passes `count` samples of `signal (channel, n)`, n counting them in time order, into the ring
        the way the processor's blocks go in, and keeps them as the history it now holds. */
    template <typename Signal> void feedRing (int count, Signal&& signal)
    {
        fed.setSize (ring.channels(), count);
        for (int ch = 0; ch < ring.channels(); ++ch)
            for (int n = 0; n < count; ++n)
                fed.setSample (ch, n, signal (ch, n));
        juce::AudioBuffer<float> block (fed);
        ring.swapBlock (block, ring.channels(), count, ring.longestLatency());
    }

    /** Fills every ring channel with its own noise (the second one `secondChannelGain` times as loud)
        and leaves the write position at `writePos`, mid-ring, so reads wrap. */
    void fillRingWithNoise (float amplitude = 0.5f, int writePos = 5000, float secondChannelGain = 1.0f)
    {
        juce::Random noise (7);
        const int n = ring.length();
        feedRing (n + ((writePos - ring.writePosition()) % n + n) % n,
                  [&] (int ch, int) { return (ch == 1 ? secondChannelGain : 1.0f) * amplitude * (2.0f * noise.nextFloat() - 1.0f); });
    }

    /** The ring holds a steady sine on every channel. */
    void fillRingWithSine (float frequency)
    {
        feedRing (ring.length(), [&] (int, int n) { return 0.5f * std::sin (6.2831853f * frequency * (float) n / (float) rate); });
    }

    /** `count` input samples in time order, the oldest having arrived `oldestAge` samples before the
        current block: what the ring was last fed. */
    std::vector<float> history (int channel, int oldestAge, int count) const
    {
        jassert (oldestAge <= std::min (ring.length(), fed.getNumSamples()));
        const auto* samples = fed.getReadPointer (channel, fed.getNumSamples() - oldestAge);
        return { samples, samples + count };
    }

    void build (bool after, int offset = 100, int latency = lowLatency, float lengthScale = 1.0f, float depth = 1.0f)
    {
        swell->buildEvents (! after, after, offset, latency, ring, lengthScale, depth);
    }

    /** An event's samples, all of them: its rendering, which is otherwise spread over the blocks
        before it plays, is completed first (which changes none of them). */
    std::vector<float> eventSamples (int slot, int channel) const
    {
        swell->finishPendingWork();
        const auto& event = swell->event (slot);
        const auto& samples = event.samples[(size_t) channel];
        return { samples.begin(), samples.begin() + event.length };
    }

    /** Plays the events into silent blocks; returns each channel's output from the current block on. */
    std::vector<std::vector<float>> playOut (int totalSamples, int channels = 2)
    {
        std::vector<std::vector<float>> out ((size_t) channels, std::vector<float> ((size_t) totalSamples));
        juce::AudioBuffer<float> buffer (channels, block);
        for (int start = 0; start < totalSamples; start += block)
        {
            const int n = std::min (block, totalSamples - start);
            buffer.clear();
            swell->mixEvents (buffer, n);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    out[(size_t) ch][(size_t) (start + i)] = buffer.getSample (ch, i);
        }
        return out;
    }

    static double rms (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
    {
        to = std::min (to, x.size());
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += (double) x[i] * x[i];
        return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
    }

    static int zeroCrossings (const std::vector<float>& x, size_t from, size_t to)
    {
        int count = 0;
        for (size_t i = from + 1; i < to; ++i)
            if ((x[i - 1] < 0.0f) != (x[i] < 0.0f))
                ++count;
        return count;
    }

    static bool allZero (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
    {
        to = std::min (to, x.size());
        for (size_t i = from; i < to; ++i)
            if (x[i] != 0.0f)
                return false;
        return true;
    }

    std::unique_ptr<ReverseSwell> swell;
    LookaheadBuffer ring;
    juce::AudioBuffer<float> fed; // the ring's last feed, every channel in time order
    ParameterSnapshot settings;
    HeldNotes heldNotes {};
};
