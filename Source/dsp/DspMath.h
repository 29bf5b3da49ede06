#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>

/** Small numeric conventions shared by the engines. */
namespace DspMath
{
/** Four floats in one SIMD register (GCC's and Clang's vector extension): the arithmetic is lane by
    lane and rounds as float arithmetic does. */
using Float4 = float __attribute__ ((vector_size (4 * sizeof (float))));

/** Nearest integer with halves rounded away from zero (std::round's rule), computed in double. */
inline int nearest (double x) noexcept { return static_cast<int> (std::round (x)); }

inline int millisecondsToSamples (double ms, double sampleRate) noexcept { return nearest (ms * sampleRate * 0.001); }

/** A module whose mix stays below this is silent: it renders nothing and plays nothing. */
inline constexpr float silentMix = 0.0001f;

/** Whether a target band (edges in ascending order) is narrower than the full range: one reaching
    from 25 Hz or lower to 19 kHz or higher leaves a module's signal unfiltered. */
inline bool isBandLimited (float lo, float hi) noexcept { return hi < 19000.0f || lo > 25.0f; }

/** Decibels to a linear gain; -100 dB and below is silence. */
inline float decibelsToGain (float dB) noexcept { return dB > -100.0f ? std::pow (10.0f, dB * 0.05f) : 0.0f; }

/** One-pole lowpass coefficient for a cutoff, computed in double. */
inline float onePoleCoefficient (double cutoffHz, double sampleRate) noexcept
{
    return static_cast<float> (1.0 - std::exp (-2.0 * 3.14159265358979323846 * cutoffHz / sampleRate));
}

/** |z| as std::abs gives it with glibc, whose hypotf squares and sums in double and rounds the root
    to float, but inline instead of a library call per bin. */
inline float magnitude (std::complex<float> z) noexcept
{
    const double re = z.real();
    const double im = z.imag();
    return static_cast<float> (std::sqrt (re * re + im * im));
}

/** The value a fraction f of the way from entry a to entry b. */
inline float interpolate (float a, float b, float f) noexcept { return a * (1.0f - f) + b * f; }

/** `table` read at one position within [0, lastIndex], as readLinear reads it. */
inline float readLinearAt (const float* table, int lastIndex, float position) noexcept
{
    const int lower = static_cast<int> (position);
    const int upper = std::min (lower, lastIndex - 1) + 1;
    return interpolate (table[lower], table[upper], position - static_cast<float> (lower));
}

/** Reads each table at each of `count` positions within [0, lastIndex], interpolating linearly
    between entry trunc(p) and the next one (the last entry stands for itself); the tables share the
    positions and so the index arithmetic. The positions go through in pieces. Where they move fast,
    the index and fraction arithmetic and the interpolation vectorise and only the two table loads
    per position cannot. Where they move slowly (a long envelope read from a short table), each run of
    positions within one interval loads its entries once and interpolates as a vector. outputs[0]
    may be `positions`. */
template <size_t numTables>
void readLinear (const std::array<const float*, numTables>& tables, int lastIndex, const float* positions,
                 const std::array<float*, numTables>& outputs, int count) noexcept
{
    constexpr int pieceLength = 256;
    int lower[pieceLength], upper[pieceLength];
    float fraction[pieceLength], upperValue[pieceLength];
    for (int start = 0; start < count; start += pieceLength)
    {
        const int n = std::min (pieceLength, count - start);
        const float* p = positions + start;

        // Runs of eight or more positions per interval on average make runs worth finding.
        if (std::abs (p[n - 1] - p[0]) * 8.0f < static_cast<float> (n))
        {
            for (int i = 0; i < n;)
            {
                const int interval = static_cast<int> (p[i]);
                int end = i + 1;
                while (end < n && static_cast<int> (p[end]) == interval)
                    ++end;
                std::array<float, numTables> lowerEntries, upperEntries;
                for (size_t t = 0; t < numTables; ++t)
                {
                    lowerEntries[t] = tables[t][interval];
                    upperEntries[t] = tables[t][std::min (interval, lastIndex - 1) + 1];
                }
                const float base = static_cast<float> (interval);
                for (int j = i; j < end; ++j)
                {
                    const float f = p[j] - base;
                    for (size_t t = 0; t < numTables; ++t)
                        outputs[t][start + j] = interpolate (lowerEntries[t], upperEntries[t], f);
                }
                i = end;
            }
            continue;
        }

        for (int i = 0; i < n; ++i)
        {
            lower[i] = static_cast<int> (p[i]);
            upper[i] = std::min (lower[i], lastIndex - 1) + 1;
            fraction[i] = p[i] - static_cast<float> (lower[i]);
        }
        for (size_t t = 0; t < numTables; ++t)
        {
            const float* table = tables[t];
            float* out = outputs[t] + start;
            for (int i = 0; i < n; ++i)
            {
                out[i] = table[lower[i]];
                upperValue[i] = table[upper[i]];
            }
            for (int i = 0; i < n; ++i)
                out[i] = interpolate (out[i], upperValue[i], fraction[i]);
        }
    }
}

/** One table read at each of `count` positions that only rise or only fall (an envelope over an
    event), with the results of readLinear. Each run of positions within one interval is found by a
    galloping search rather than position by position, and interpolated as a vector. `output` may be
    `positions`. */
inline void readLinearMonotonic (const float* table, int lastIndex, const float* positions, float* output, int count) noexcept
{
    for (int i = 0; i < count;)
    {
        const int interval = static_cast<int> (positions[i]);
        const auto inInterval = [interval] (float p) { return static_cast<int> (p) == interval; };

        // The run ends somewhere in (i + reach / 2, i + reach]: then bisect.
        int reach = 1;
        while (i + reach < count && inInterval (positions[i + reach]))
            reach *= 2;
        const float* searched = positions + i + reach / 2 + 1;
        const int end = static_cast<int> (std::partition_point (searched, positions + std::min (i + reach, count), inInterval) - positions);

        const float lowerEntry = table[interval];
        const float upperEntry = table[std::min (interval, lastIndex - 1) + 1];
        const float base = static_cast<float> (interval);
        for (int j = i; j < end; ++j)
            output[j] = interpolate (lowerEntry, upperEntry, positions[j] - base);
        i = end;
    }
}

/** One table read at each position, as above. `output` may be `positions`. */
inline void readLinear (const float* table, int lastIndex, const float* positions, float* output, int count) noexcept
{
    readLinear<1> ({ table }, lastIndex, positions, { output }, count);
}

/** 2^x computed the way the C library's exp2f computes it (x = k/32 + r; 2^(k/32) from a table,
    2^r from a cubic, all in double, rounded once to float), which gives the same floats as std::exp2
    on this platform (tested over millions of values) but runs inline and vectorises. Only for
    |x| < 64, which needs none of exp2f's overflow and underflow handling. */
class Exp2
{
public:
    Exp2()
    {
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = bitsOf (static_cast<double> (std::exp2 (static_cast<long double> (i) / tableSize))) - (uint64_t (i) << 47);
    }

    float operator() (float x) const noexcept
    {
        constexpr double shift = 0x1.8p+47; // adding it rounds x to a multiple of 1/32
        constexpr double c0 = 0x1.c6af84b912394p-5, c1 = 0x1.ebfce50fac4f3p-3, c2 = 0x1.62e42ff0c52d6p-1;
        const double xd = x;
        const double shifted = xd + shift;
        const uint64_t k = bitsOf (shifted);
        const double r = xd - (shifted - shift);
        const double scale = doubleOf (table[k % tableSize] + (k << 47));
        const double z = c0 * r + c1;
        double y = c2 * r + 1.0;
        y = z * (r * r) + y;
        return static_cast<float> (y * scale);
    }

private:
    static constexpr int tableSize = 32;

    static uint64_t bitsOf (double d) noexcept
    {
        uint64_t u;
        std::memcpy (&u, &d, sizeof (u));
        return u;
    }

    static double doubleOf (uint64_t u) noexcept
    {
        double d;
        std::memcpy (&d, &u, sizeof (d));
        return d;
    }

    std::array<uint64_t, tableSize> table {}; // 2^(i/32), less i/32 in the exponent field
};

/** Made when the library loads, so the audio thread never waits for it. */
inline const Exp2 exp2;

/** The symmetric Hann window, zero at both ends and not normalised, rounded as the analysis has
    always used it: the cosine in float, the blend in double. */
inline void fillHannWindow (float* window, int size) noexcept
{
    constexpr float pi = 3.14159265358979323846f;
    for (int i = 0; i < size; ++i)
    {
        const float cosine = std::cos (static_cast<float> (2 * i) * pi / static_cast<float> (size - 1));
        window[i] = static_cast<float> (0.5 - 0.5 * static_cast<double> (cosine));
    }
}

/** Marks a free voice or event slot. */
inline constexpr int idleStartDelay = INT_MAX;
} // namespace DspMath
