/*
 * Checks that RandomDraws::forEachTopBits hands each draw to its callback in index order. Each
 * value must equal the top bits of juce::Random::nextInt. Afterwards, and after skip, the
 * generator must be in the same state as one that drew one value at a time. The cases vary the
 * seed, the bit count and the number of draws per call, including zero.
 */
#include "dsp/RandomDraws.h"

#include <gtest/gtest.h>

#include <vector>

TEST (RandomDraws, MatchJuceRandomDrawForDrawAndLeaveItInTheSameState)
{
    struct Case
    {
        juce::int64 seed;
        int bits;
        std::vector<int> counts; // successive calls on the same generator
    };
    const Case cases[] = {
        { 1, 12, { 1025, 1025, 1025 } },     // as the spectral synthesis draws phases
        { 42, 12, { 0, 1, 2, 3, 4, 5, 7 } }, // fewer draws than streams, and every remainder
        { -1, 31, { 9, 1000 } },             // a seed with bits above the generator's 48
        { 0x7123456789abcdefLL, 1, { 17 } },
    };
    for (const auto& c : cases)
    {
        juce::Random reference (c.seed), batched (c.seed);
        for (const int count : c.counts)
        {
            std::vector<int> expected, drawn, order;
            for (int i = 0; i < count; ++i)
                expected.push_back ((int) ((juce::uint32) reference.nextInt() >> (32 - c.bits)));
            RandomDraws::forEachTopBits (batched, c.bits, count, [&] (int index, int value) {
                order.push_back (index);
                drawn.push_back (value);
            });
            for (int i = 0; i < count; ++i)
                ASSERT_EQ (order[(size_t) i], i) << "draws are handed over in order";
            ASSERT_EQ (drawn, expected) << "seed " << c.seed << ", " << count << " draws";
        }
        // One more draw from each generator catches any extra or missing advance inside the
        // batched calls.
        EXPECT_EQ (batched.nextInt(), reference.nextInt()) << "seed " << c.seed << ": the generators part ways afterwards";
    }
}

TEST (RandomDraws, SkippingLeavesTheGeneratorWhereThatManyDrawsWould)
{
    for (const int count : { 0, 1, 2, 3, 7, 64, 1023, 1025, 100000 })
    {
        juce::Random drawn (99), skipped (99);
        for (int i = 0; i < count; ++i)
            drawn.nextInt();
        RandomDraws::skip (skipped, count);
        EXPECT_EQ (skipped.getSeed(), drawn.getSeed()) << count << " draws";
    }
}
