// How long the look-ahead ring is and the longest latency it delays by.
#include "dsp/DspMath.h"
#include "dsp/LookaheadBuffer.h"

#include <gtest/gtest.h>

namespace
{
/** Swaps an impulse through the ring in blocks at `latency`; returns where it came out, or -1. */
int impulseDelay (LookaheadBuffer& ring, int latency, int length, int block)
{
    juce::AudioBuffer<float> audio (1, block);
    for (int start = 0; start < length; start += block)
    {
        audio.clear();
        if (start == 0)
            audio.setSample (0, 0, 1.0f);
        ring.swapBlock (audio, 1, block, latency);
        for (int i = 0; i < block; ++i)
            if (audio.getSample (0, i) != 0.0f)
                return start + i;
    }
    return -1;
}
} // namespace

// The ring holds the longest look-ahead and, past it, a swell's 60 ms segment before a hit's reach
// at every rate up to 96 kHz.
TEST (LookaheadLatency, RingHoldsTheLongestLookaheadAndASegmentBeyondIt)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const int longest = DspMath::nearest (1.5 * rate);
        LookaheadBuffer ring;
        ring.prepare (2, LookaheadBuffer::lengthFor (longest));
        ASSERT_GE (ring.length(), longest + DspMath::millisecondsToSamples (60.0, rate)) << rate;
        ASSERT_EQ (ring.longestLatency(), longest) << rate;
        EXPECT_EQ (impulseDelay (ring, longest, longest + 1024, 512), longest) << rate;
    }

    // Above that the segment stops at the oldest sample the ring holds, so what a swell sounds like
    // at 192 kHz rests on exactly how much the ring keeps past the longest look-ahead.
    LookaheadBuffer ring;
    ring.prepare (1, LookaheadBuffer::lengthFor (288000));
    EXPECT_EQ (ring.length(), 288000 + 8192);
}

TEST (LookaheadLatency, LatencyLongerThanTheRingIsHeldToTheLongestLookahead)
{
    LookaheadBuffer ring;
    EXPECT_EQ (ring.heldLatency (12000), 0) << "unprepared: nothing to delay by";

    ring.prepare (1, LookaheadBuffer::lengthFor (66150)); // "High" at 44.1 kHz
    struct Case { int requested, held; };
    for (const auto& c : { Case { 1, 1 }, Case { 11025, 11025 }, Case { 66150, 66150 }, Case { 66151, 66150 }, Case { 144000, 66150 } })
        EXPECT_EQ (ring.heldLatency (c.requested), c.held) << c.requested;
    ASSERT_FALSE (HasFailure()) << "a latency past the ring would read outside it";

    // "High" at 96 kHz, standing for a block after the ring was sized for 44.1 kHz.
    EXPECT_EQ (impulseDelay (ring, ring.heldLatency (144000), 70000, 512), 66150);
}
