#include "dsp/DspMath.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
/** Table value at one position, entry by entry: the reading every fast path must equal. */
float readOne (const std::vector<float>& table, float position)
{
    const int lastIndex = (int) table.size() - 1;
    const int lower = static_cast<int> (position);
    const int upper = std::min (lower, lastIndex - 1) + 1;
    const float fraction = position - static_cast<float> (lower);
    return table[(size_t) lower] * (1.0f - fraction) + table[(size_t) upper] * fraction;
}
} // namespace

TEST (DspMath, ReadLinearEqualsReadingEachPositionAlone)
{
    juce::Random random (11);
    std::vector<float> table (1024);
    for (auto& entry : table)
        entry = 2.0f * random.nextFloat() - 1.0f;
    const float last = (float) table.size() - 1.0f;
    const std::vector<float> mirrored (table.rbegin(), table.rend());

    // Positions that only rise or only fall are read by readLinearMonotonic too (envelopes over long
    // and short events, runs of every length, standing still).
    struct Case
    {
        const char* what;
        int count;
        std::function<float (int)> position;
        bool monotonic;
    };
    const Case cases[] = {
        // Many positions per interval: groups of four share their entries, except where an interval ends.
        { "slowly rising", 67200, [&] (int i) { return (float) i / 67199.0f * last; }, true },
        { "slowly falling", 67200, [&] (int i) { return (1.0f - (float) i / 67199.0f) * last; }, true },
        { "a few positions per interval", 3000, [&] (int i) { return (float) i / 2999.0f * last; }, true },
        { "falling over a short event", 97, [&] (int i) { return (1.0f - (float) i / 96.0f) * last; }, true },
        { "fast steps", 1025, [&] (int i) { return std::min (last, (float) i * 0.97f); }, true },
        { "random", 2000, [&] (int) { return random.nextFloat() * last; }, false },
        // Slow on average, but the interval changes inside groups of four.
        { "slow with jumps", 4096, [&] (int i) { return (i % 64 == 2 || i % 96 == 7) ? last : (float) (i / 70); }, false },
        { "standing still", 500, [&] (int) { return 17.25f; }, true },
        { "the last entry", 300, [&] (int) { return last; }, true },
        { "one position", 1, [&] (int) { return 3.5f; }, true },
    };

    for (const auto& c : cases)
    {
        std::vector<float> positions ((size_t) c.count), expected ((size_t) c.count), output ((size_t) c.count);
        for (int i = 0; i < c.count; ++i)
        {
            positions[(size_t) i] = c.position (i);
            expected[(size_t) i] = readOne (table, positions[(size_t) i]);
        }

        DspMath::readLinear (table.data(), (int) table.size() - 1, positions.data(), output.data(), c.count);
        EXPECT_EQ (output, expected) << c.what;

        if (c.monotonic)
        {
            std::vector<float> monotonicOutput ((size_t) c.count, -9.0f), inPlace = positions;
            DspMath::readLinearMonotonic (table.data(), (int) table.size() - 1, positions.data(), monotonicOutput.data(), c.count);
            EXPECT_EQ (monotonicOutput, expected) << c.what << ", monotonic";
            DspMath::readLinearMonotonic (table.data(), (int) table.size() - 1, inPlace.data(), inPlace.data(), c.count);
            EXPECT_EQ (inPlace, expected) << c.what << ", monotonic in place";
        }

        // Two tables at the same positions, the first output in place of the positions.
        std::vector<float> second (output.size()), expectedSecond (output.size());
        for (int i = 0; i < c.count; ++i)
            expectedSecond[(size_t) i] = readOne (mirrored, positions[(size_t) i]);
        DspMath::readLinear<2> ({ table.data(), mirrored.data() }, (int) table.size() - 1, positions.data(), { positions.data(), second.data() },
                                c.count);
        EXPECT_EQ (positions, expected) << c.what << ", in place";
        EXPECT_EQ (second, expectedSecond) << c.what << ", second table";
    }
}

TEST (DspMath, Exp2GivesTheCLibrarysFloats)
{
#if defined(_WIN32)
    GTEST_SKIP() << "the floats are those of the GNU C library's exp2f, which Windows' C library does not give "
                    "(the Windows renders are compared with the Linux ones instead)";
#endif
    // Every 41st float pattern with |x| < 64, ordinary and subnormal results alike, and the pitch
    // steps a read map takes: the same float as std::exp2, to the bit.
    int compared = 0;
    for (uint64_t bits = 0; bits <= 0xffffffffu; bits += 41)
    {
        float x;
        const auto pattern = static_cast<uint32_t> (bits);
        std::memcpy (&x, &pattern, sizeof (x));
        if (! (std::abs (x) < 64.0f))
            continue;
        ++compared;
        ASSERT_EQ (DspMath::exp2 (x), std::exp2 (x)) << std::hexfloat << x;
    }
    EXPECT_GT (compared, 50000000);

    for (int i = 0; i < 67200; ++i)
        ASSERT_EQ (DspMath::exp2 (((float) i / 67199.0f * 24.0f - 24.0f) / 12.0f), std::exp2 (((float) i / 67199.0f * 24.0f - 24.0f) / 12.0f)) << i;
}

TEST (DspMath, HannWindowEqualsJucesToTheBit)
{
    // The onset analysis has always windowed with juce_dsp's Hann table, and its thresholds were tuned
    // on it; the engines fill the same table without juce_dsp. Sizes up to the analysis frame, plus
    // odd ones whose middle entry is exactly 1.
    for (const int size : { 2, 3, 7, 64, 255, 1023, 1024, 2048 })
    {
        std::vector<float> ours ((size_t) size, -1.0f), juces ((size_t) size, -1.0f);
        DspMath::fillHannWindow (ours.data(), size);
        juce::dsp::WindowingFunction<float>::fillWindowingTables (juces.data(), (size_t) size,
                                                                  juce::dsp::WindowingFunction<float>::hann, false);
        for (int i = 0; i < size; ++i)
            ASSERT_EQ (std::memcmp (&ours[(size_t) i], &juces[(size_t) i], sizeof (float)), 0)
                << "size " << size << ", entry " << i << ": " << ours[(size_t) i] << " against " << juces[(size_t) i];
    }
}
