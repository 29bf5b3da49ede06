#pragma once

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
        swell->random.setSeed (42);
        ring.prepare (channels, LookaheadBuffer::lengthFor (DspMath::nearest (1.5 * sampleRate)));
        settings = {};
        settings.set<SwellParameters::length> (1400.0f);
        settings.set<SwellParameters::mix> (1.0f);
        apply();
    }

    void apply() { swell->updateSettings (settings, heldNotes); }

    /** Envelope 1 everywhere, so an event is its engine's output times the depth. */
    void flattenEnvelope() { swell->envelopeTable.fill (1.0f); }

    /** Fills every ring channel with its own noise and puts the write position mid-ring, so reads wrap. */
    void fillRingWithNoise (float amplitude = 0.5f, int writePos = 5000)
    {
        juce::Random noise (7);
        for (int ch = 0; ch < ring.buffer.getNumChannels(); ++ch)
            for (int i = 0; i < ring.length(); ++i)
                ring.buffer.setSample (ch, i, amplitude * (2.0f * noise.nextFloat() - 1.0f));
        ring.writePos = writePos;
    }

    /** The ring holds a steady sine on every channel. */
    void fillRingWithSine (float frequency)
    {
        for (int ch = 0; ch < ring.buffer.getNumChannels(); ++ch)
            for (int i = 0; i < ring.length(); ++i)
                ring.buffer.setSample (ch, i, 0.5f * std::sin (6.2831853f * frequency * (float) i / (float) rate));
    }

    /** `count` input samples in time order, the oldest having arrived `oldestAge` samples before the
        current block. */
    std::vector<float> history (int channel, int oldestAge, int count) const
    {
        std::vector<float> samples ((size_t) count);
        const int n = ring.length();
        for (int i = 0; i < count; ++i)
            samples[(size_t) i] = ring.buffer.getSample (channel, ((ring.writePos - oldestAge + i) % n + n) % n);
        return samples;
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
    ParameterSnapshot settings;
    HeldNotes heldNotes {};
};
