#pragma once

#include <climits>
#include <cmath>
#include <complex>

/** Small numeric conventions shared by the engines. */
namespace DspMath
{
/** Nearest integer with halves rounded away from zero (std::round's rule), computed in double. */
inline int nearest (double x) noexcept { return static_cast<int> (std::round (x)); }

inline int millisecondsToSamples (double ms, double sampleRate) noexcept { return nearest (ms * sampleRate * 0.001); }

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

/** Marks a free voice or event slot. */
inline constexpr int idleStartDelay = INT_MAX;
} // namespace DspMath
