#include "dsp/LookaheadBuffer.h"

#include <gtest/gtest.h>

TEST (LookaheadBuffer, StartsEmptyAndSkipsTheSwapUntilPrepared)
{
    LookaheadBuffer ring;
    EXPECT_EQ (ring.length(), 0);
    EXPECT_EQ (ring.buffer.getNumChannels(), 0);
    juce::AudioBuffer<float> audio (1, 8);
    audio.clear();
    audio.setSample (0, 0, 1.0f);
    ring.swapBlock (audio, 1, 8, 1);
    EXPECT_EQ (audio.getSample (0, 0), 1.0f);
}

TEST (LookaheadBuffer, DelaysEveryChannelItHoldsAndPassesTheRest)
{
    LookaheadBuffer ring;
    ring.prepare (2, 10);
    juce::AudioBuffer<float> audio (3, 4);
    for (int block = 0; block < 5; ++block)
    {
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < 4; ++i)
                audio.setSample (ch, i, (float) (block * 4 + i + 1) * (ch + 1));
        ring.swapBlock (audio, 3, 4, 3);
        for (int i = 0; i < 4; ++i)
        {
            const int n = block * 4 + i;
            const float expected = n >= 3 ? (float) (n - 3 + 1) : 0.0f;
            EXPECT_EQ (audio.getSample (0, i), expected);
            EXPECT_EQ (audio.getSample (1, i), expected * 2);
            EXPECT_EQ (audio.getSample (2, i), (float) (n + 1) * 3); // beyond the ring: undelayed
        }
    }
    EXPECT_EQ (ring.writePos, 20 % 10);
}

TEST (LookaheadBuffer, PrepareZeroesEvenAtTheSameSize)
{
    LookaheadBuffer ring;
    ring.prepare (1, 16);
    ring.buffer.setSample (0, 5, 1.0f);
    ring.writePos = 7;
    ring.prepare (1, 16);
    EXPECT_EQ (ring.writePos, 0);
    EXPECT_EQ (ring.buffer.getMagnitude (0, 0, 16), 0.0f);
}
