#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

/** Signals the chain tests feed in, and the places they read off what comes out. */
namespace TestSignals
{
/** Silence with one sample of `value` at `position`. */
inline std::vector<float> impulseAt (int length, int position, float value = 1.0f)
{
    std::vector<float> signal ((size_t) length, 0.0f);
    signal[(size_t) position] = value;
    return signal;
}

/** Quiet noise, far below the detector's threshold, for a swell to be made of; hits are added to it. */
inline std::vector<float> quietNoise (int length)
{
    std::vector<float> noise ((size_t) length);
    juce::Random random (9);
    for (auto& x : noise)
        x = 0.01f * (2.0f * random.nextFloat() - 1.0f);
    return noise;
}

/** The first sample that is not exactly zero, or -1 when there is none. */
inline int firstNonZero (const std::vector<float>& signal)
{
    for (size_t i = 0; i < signal.size(); ++i)
        if (signal[i] != 0.0f)
            return (int) i;
    return -1;
}

/** The first sample at which two renders differ (a NaN differs from everything; a different length
    counts at the shorter one's end), or -1 when they are identical: a failing check names a place,
    not two long lists. */
inline long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    const auto common = std::min (a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return (long) i;
    return a.size() == b.size() ? -1 : (long) common;
}
} // namespace TestSignals
