#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

/** Many draws from a juce::Random at once, with exactly the values and the final state that the same
    number of nextInt() calls would give. Called one at a time, each draw waits for the previous one
    to pass through memory; here the generator's sequence is split into four interleaved streams that
    each jump four steps at a time, so four draws are under way at once.

    This repeats juce::Random's generator (seed' = seed x 0x5deece66d + 11, modulo 2^48; nextInt()
    returns bits 16 to 47 of the new seed); the tests compare the two draw for draw. */
namespace RandomDraws
{
inline constexpr uint64_t multiplier = 0x5deece66dULL;
inline constexpr uint64_t increment = 11;
inline constexpr uint64_t modulusMask = (uint64_t (1) << 48) - 1;
inline constexpr int streams = 4;

/** The generator advanced several steps at once: seed x factor + offset, modulo 2^48. */
struct Jump
{
    uint64_t factor = 1;
    uint64_t offset = 0;

    uint64_t operator() (uint64_t seed) const noexcept { return (seed * factor + offset) & modulusMask; }
};

/** `second` after `first`. Products wrap modulo 2^64, which keeps them right modulo 2^48. */
constexpr Jump then (const Jump& first, const Jump& second) noexcept
{
    return { (first.factor * second.factor) & modulusMask, (first.offset * second.factor + second.offset) & modulusMask };
}

/** The jump of `steps` steps, by squaring: a handful of products for any count. */
constexpr Jump jumpOf (int steps) noexcept
{
    Jump jump;
    Jump power { multiplier, increment }; // 2^bit steps
    for (; steps > 0; steps >>= 1)
    {
        if ((steps & 1) != 0)
            jump = then (jump, power);
        power = then (power, power);
    }
    return jump;
}

/** Moves `random` on by `count` draws without making them. */
inline void skip (juce::Random& random, int count) noexcept
{
    random.setSeed (static_cast<juce::int64> (jumpOf (count) (static_cast<uint64_t> (random.getSeed()))));
}

/** Hands the top `bits` bits (1 to 31) of each of the next `count` values of random.nextInt(), as
    non-negative ints, to consume (index, value), in order. */
template <typename Consumer>
void forEachTopBits (juce::Random& random, int bits, int count, Consumer&& consume) noexcept
{
    if (count <= 0)
        return;

    const int shift = 48 - bits; // bits 16..47 of the seed are nextInt()'s 32 bits
    constexpr Jump step = jumpOf (1);
    constexpr Jump streamStep = jumpOf (streams);

    // The first draws one by one, which also gives each stream its starting seed.
    std::array<uint64_t, streams> seeds {};
    uint64_t seed = static_cast<uint64_t> (random.getSeed());
    const int firstDraws = count < streams ? count : streams;
    for (int i = 0; i < firstDraws; ++i)
    {
        seed = step (seed);
        seeds[(size_t) i] = seed;
        consume (i, static_cast<int> (seed >> shift));
    }

    // Draw i + s comes from stream s, which jumps over the other streams' draws.
    int i = firstDraws;
    for (; i + streams <= count; i += streams)
        for (int s = 0; s < streams; ++s)
        {
            seeds[(size_t) s] = streamStep (seeds[(size_t) s]);
            consume (i + s, static_cast<int> (seeds[(size_t) s] >> shift));
        }

    // The last few one by one from the newest seed.
    seed = seeds[(size_t) ((i - 1) % streams)];
    for (; i < count; ++i)
    {
        seed = step (seed);
        consume (i, static_cast<int> (seed >> shift));
    }

    random.setSeed (static_cast<juce::int64> (seed));
}
} // namespace RandomDraws
