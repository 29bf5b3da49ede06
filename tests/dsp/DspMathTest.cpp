#include "dsp/DspMath.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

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

    struct Case
    {
        const char* what;
        int count;
        std::function<float (int)> position;
    };
    const Case cases[] = {
        // Many positions per interval: groups of four share their entries, except where an interval ends.
        { "slowly rising", 67200, [&] (int i) { return (float) i / 67199.0f * last; } },
        { "slowly falling", 5000, [&] (int i) { return (1.0f - (float) i / 4999.0f) * last; } },
        { "a few positions per interval", 3000, [&] (int i) { return (float) i / 2999.0f * last; } },
        { "fast steps", 1025, [&] (int i) { return std::min (last, (float) i * 0.97f); } },
        { "random", 2000, [&] (int) { return random.nextFloat() * last; } },
        // Slow on average, but the interval changes inside groups of four.
        { "slow with jumps", 4096, [&] (int i) { return (i % 64 == 2 || i % 96 == 7) ? last : (float) (i / 70); } },
        { "the last entry", 300, [&] (int) { return last; } },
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

TEST (DspMath, ReadLinearMonotonicEqualsReadingEachPositionAlone)
{
    juce::Random random (12);
    std::vector<float> table (1024);
    for (auto& entry : table)
        entry = 2.0f * random.nextFloat() - 1.0f;
    const float last = (float) table.size() - 1.0f;

    // Envelopes over long and short events both ways, runs of every length, and positions that stand still.
    struct Case
    {
        const char* what;
        int count;
        std::function<float (int)> position;
    };
    const Case cases[] = {
        { "a long riser", 67200, [&] (int i) { return (float) i / 67199.0f * last; } },
        { "a long tail", 67200, [&] (int i) { return (1.0f - (float) i / 67199.0f) * last; } },
        { "a short riser", 4800, [&] (int i) { return (float) i / 4799.0f * last; } },
        { "a very short tail", 97, [&] (int i) { return (1.0f - (float) i / 96.0f) * last; } },
        { "steps of several intervals", 300, [&] (int i) { return std::min (last, (float) i * 3.7f); } },
        { "standing still", 500, [&] (int) { return 17.25f; } },
        { "standing at the last entry", 300, [&] (int) { return last; } },
        { "one position", 1, [&] (int) { return 3.5f; } },
    };

    for (const auto& c : cases)
    {
        std::vector<float> positions ((size_t) c.count), expected ((size_t) c.count), output ((size_t) c.count, -9.0f);
        for (int i = 0; i < c.count; ++i)
        {
            positions[(size_t) i] = c.position (i);
            expected[(size_t) i] = readOne (table, positions[(size_t) i]);
        }

        DspMath::readLinearMonotonic (table.data(), (int) table.size() - 1, positions.data(), output.data(), c.count);
        EXPECT_EQ (output, expected) << c.what;

        DspMath::readLinearMonotonic (table.data(), (int) table.size() - 1, positions.data(), positions.data(), c.count);
        EXPECT_EQ (positions, expected) << c.what << ", in place";
    }
}

TEST (DspMath, Exp2GivesTheCLibrarysFloats)
{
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
