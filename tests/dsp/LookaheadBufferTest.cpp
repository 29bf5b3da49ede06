#include "dsp/LookaheadBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
/** Swaps `count` samples through the ring, sample n of channel ch being (n + 1) x (ch + 1). */
void feedCounting (LookaheadBuffer& ring, int channels, int count, int latency)
{
    juce::AudioBuffer<float> audio (channels, count);
    for (int ch = 0; ch < channels; ++ch)
        for (int n = 0; n < count; ++n)
            audio.setSample (ch, n, (float) ((n + 1) * (ch + 1)));
    ring.swapBlock (audio, channels, count, latency);
}
} // namespace

TEST (LookaheadBuffer, StartsEmptyAndSkipsTheSwapUntilPrepared)
{
    LookaheadBuffer ring;
    EXPECT_EQ (ring.length(), 0);
    EXPECT_EQ (ring.channels(), 0);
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
    EXPECT_EQ (ring.writePosition(), 20 % 10);
}

TEST (LookaheadBuffer, PrepareAtTheSameSizeAndResetSilenceTheRingAndWriteFromItsStart)
{
    struct Case
    {
        const char* what;
        std::function<void (LookaheadBuffer&)> clear;
    };
    const Case cases[] = {
        { "prepare", [] (LookaheadBuffer& ring) { ring.prepare (2, 16); } },
        { "reset", [] (LookaheadBuffer& ring) { ring.reset(); } },
    };
    for (const auto& c : cases)
    {
        LookaheadBuffer ring;
        ring.prepare (2, 16);
        feedCounting (ring, 2, 7, 3);
        ASSERT_EQ (ring.writePosition(), 7);
        c.clear (ring);
        EXPECT_EQ (ring.length(), 16) << c.what;
        EXPECT_EQ (ring.writePosition(), 0) << c.what;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ (ring.sample (ch, i), 0.0f) << c.what << ", channel " << ch << ", sample " << i;
    }
}

// Thirteen samples through a ring of ten leave the write position at 3: the history runs from the
// ring's end round to its start.
TEST (LookaheadBuffer, CopiesTheHistoryEndingAGapBeforeTheNewestSample)
{
    constexpr int fed = 13;
    struct Case
    {
        int count, gap;
    };
    const Case cases[] = {
        { 3, 0 },  // the newest, not wrapping
        { 5, 0 },  // across the ring's end
        { 2, 2 },  // across the end, a gap before the newest
        { 4, 3 },  // within the ring's end
        { 10, 0 }, // the whole ring
        { 1, 9 },  // the oldest
    };
    LookaheadBuffer ring;
    ring.prepare (2, 10);
    feedCounting (ring, 2, fed, 4);
    ASSERT_EQ (ring.writePosition(), 3);

    for (const auto& c : cases)
    {
        for (int ch = 0; ch < 3; ++ch)
        {
            std::vector<float> copied ((size_t) c.count + 1, -1.0f);
            ring.copyHistory (ch, c.count, c.gap, copied.data());
            std::vector<float> expected ((size_t) c.count + 1, -1.0f); // the sample past the copy untouched
            for (int i = 0; i < c.count; ++i)
                expected[(size_t) i] = ch < 2 ? (float) ((fed - c.gap - c.count + i + 1) * (ch + 1)) : 0.0f; // no third channel: silence
            EXPECT_EQ (copied, expected) << c.count << " samples, gap " << c.gap << ", channel " << ch;
        }
    }

    float untouched = -1.0f;
    ring.copyHistory (0, 0, 0, &untouched);
    EXPECT_EQ (untouched, -1.0f) << "nothing to copy";
}
