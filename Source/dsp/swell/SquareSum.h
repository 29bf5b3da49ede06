#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** A sum of squares in double, built up piece by piece as samples become final. Sixteen interleaved
    partial sums let the additions overlap (and vectorise) instead of each waiting for the one before;
    samples go in by groups of sixteen, and the few left over at the very end one by one after the
    partial sums are combined. */
class SquareSum
{
public:
    static constexpr int lanes = 16;

    /** Adds the next `count` samples: a multiple of sixteen, except for the last piece. */
    void add (const float* samples, int count) noexcept
    {
        jassert (leftOver == 0);
        int i = 0;
        for (; i + lanes <= count; i += lanes)
            for (size_t j = 0; j < partial.size(); ++j)
            {
                const double x = samples[i + (int) j];
                partial[j] += x * x;
            }
        for (; i < count; ++i)
            last[(size_t) leftOver++] = samples[i];
    }

    double total() const noexcept
    {
        // Pairwise, so the combining adds overlap too.
        std::array<double, lanes> sums = partial;
        for (size_t width = sums.size() / 2; width > 0; width /= 2)
            for (size_t j = 0; j < width; ++j)
                sums[j] += sums[j + width];
        double sum = sums[0];
        for (int i = 0; i < leftOver; ++i)
        {
            const double x = last[(size_t) i];
            sum += x * x;
        }
        return sum;
    }

    static double of (const float* samples, int count) noexcept
    {
        SquareSum sum;
        sum.add (samples, count);
        return sum.total();
    }

private:
    std::array<double, lanes> partial {};
    std::array<float, lanes - 1> last {};
    int leftOver = 0;
};
