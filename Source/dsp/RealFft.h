#pragma once

#include <juce_core/juce_core.h>

#include <fftw3.h>

#include <array>
#include <cmath>
#include <complex>

/** FFTW's planner is not thread-safe (only executing a plan is). Hosts create plug-in instances on
    several threads at once, and every plug-in in the host that uses the system's FFTW shares its
    planner, so a lock of Vesk's own could not keep the others out. FFTW's own lock, installed once
    before the first plan, serialises every plan made or destroyed through the library, whoever makes it. */
inline void makeFftwPlannerThreadSafe() noexcept
{
    static const bool installed = []
    {
        fftwf_make_planner_thread_safe();
        return true;
    }();
    juce::ignoreUnused (installed);
}

/** The transform of 2^order real samples, computed by FFTW's complex transform of half that size:
    even and odd samples travel as the real and imaginary parts of one complex sequence, and a twiddle
    pass separates (forward) or joins (inverse) their spectra. That is about twice as fast as running
    the real signal through a full-size complex transform, and it allocates nothing when run. The plans
    are made once, for aligned buffers, so FFTW may use its SIMD code (JUCE's wrapper plans for
    unaligned data, which is about five times slower); FFTW_ESTIMATE keeps the chosen algorithm, and so
    every rounding, the same from run to run. Results equal the full-size transform's up to float
    rounding. Not copyable: the plans belong to the object. */
template <int order>
class RealFft
{
public:
    using Complex = std::complex<float>;
    static constexpr int size = 1 << order;
    static constexpr int numBins = size / 2 + 1;

    RealFft()
    {
        for (int k = 0; k < half; ++k)
        {
            const double angle = -2.0 * juce::MathConstants<double>::pi * k / size;
            twiddleRe[(size_t) k] = static_cast<float> (std::cos (angle));
            twiddleIm[(size_t) k] = static_cast<float> (std::sin (angle));
        }

        makeFftwPlannerThreadSafe();
        forwardPlan = fftwf_plan_dft_1d (half, fftwData (packed), fftwData (transformed), FFTW_FORWARD, FFTW_ESTIMATE);
        inversePlan = fftwf_plan_dft_1d (half, fftwData (packed), fftwData (transformed), FFTW_BACKWARD, FFTW_ESTIMATE);
    }

    ~RealFft()
    {
        fftwf_destroy_plan (forwardPlan);
        fftwf_destroy_plan (inversePlan);
    }

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    /** Where the caller puts the `size` real samples for `forward`. */
    float* input() noexcept { return reinterpret_cast<float*> (packed.data()); }

    /** Unnormalised forward transform of input() into bins 0 .. size / 2. */
    void forward (Complex* bins) noexcept
    {
        fftwf_execute_dft (forwardPlan, fftwData (packed), fftwData (transformed));
        mirror (transformed.data());

        // With a = Z[k] and b = conj Z[half - k], the even samples' spectrum is E = (a + b) / 2 and the
        // odd samples' O = (a - b) / 2i; X[k] = E + W^k O.
        const float* z = reinterpret_cast<const float*> (transformed.data());
        const float* m = reinterpret_cast<const float*> (mirrored.data());
        float* x = reinterpret_cast<float*> (bins);
        for (int k = 1; k < half; ++k)
        {
            const float aRe = z[2 * k], aIm = z[2 * k + 1];
            const float bRe = m[2 * k], bIm = -m[2 * k + 1];
            const float evenRe = 0.5f * (aRe + bRe);
            const float evenIm = 0.5f * (aIm + bIm);
            const float oddRe = 0.5f * (aIm - bIm);
            const float oddIm = -0.5f * (aRe - bRe);
            x[2 * k] = evenRe + (twiddleRe[(size_t) k] * oddRe - twiddleIm[(size_t) k] * oddIm);
            x[2 * k + 1] = evenIm + (twiddleRe[(size_t) k] * oddIm + twiddleIm[(size_t) k] * oddRe);
        }
        bins[0] = { z[0] + z[1], 0.0f };
        bins[half] = { z[0] - z[1], 0.0f };
    }

    /** Inverse of bins 0 .. size / 2 of a real signal's spectrum, given as their real and imaginary
        parts, divided by size / 2 (as a half-size inverse that is normalised); the samples are then in
        output(). */
    void inverse (const float* re, const float* im) noexcept
    {
        // The even samples' spectrum E = (X[k] + conj X[half - k]) / 2 and the odd samples'
        // O = (X[k] - conj X[half - k]) W^-k / 2 go in as Z[k] = E + iO, here already divided by half:
        // a power of two, so scaling before the transform rounds exactly as scaling after it.
        constexpr float halfScaled = 0.5f / static_cast<float> (half);
        float* z = reinterpret_cast<float*> (packed.data());
        for (int k = 0; k < half; ++k)
        {
            const float aRe = re[k], aIm = im[k];
            const float bRe = re[half - k], bIm = -im[half - k];
            const float evenRe = halfScaled * (aRe + bRe);
            const float evenIm = halfScaled * (aIm + bIm);
            const float diffRe = halfScaled * (aRe - bRe);
            const float diffIm = halfScaled * (aIm - bIm);
            z[2 * k] = evenRe - (twiddleRe[(size_t) k] * diffIm - twiddleIm[(size_t) k] * diffRe);
            z[2 * k + 1] = evenIm + (twiddleRe[(size_t) k] * diffRe + twiddleIm[(size_t) k] * diffIm);
        }
        fftwf_execute_dft (inversePlan, fftwData (packed), fftwData (transformed));
    }

    /** The `size` samples of the last inverse transform. */
    const float* output() const noexcept { return reinterpret_cast<const float*> (transformed.data()); }

private:
    static constexpr int half = size / 2;

    /** mirrored[k] = spectrum[half - k] for k = 1 .. half - 1. The forward twiddle pass reads the two
        ends of a spectrum towards each other; with one end copied in reverse first, both run forwards
        over plain float pairs and the pass vectorises. */
    void mirror (const Complex* spectrum) noexcept
    {
        const float* in = reinterpret_cast<const float*> (spectrum);
        float* out = reinterpret_cast<float*> (mirrored.data());
        for (int k = 1; k < half; ++k)
        {
            out[2 * k] = in[2 * (half - k)];
            out[2 * k + 1] = in[2 * (half - k) + 1];
        }
    }

    using Buffer = std::array<Complex, (size_t) half>;

    // std::complex<float> has fftwf_complex's layout.
    static fftwf_complex* fftwData (Buffer& buffer) noexcept { return reinterpret_cast<fftwf_complex*> (buffer.data()); }

    // FFTW's SIMD code needs the buffers aligned as they were when planned.
    static constexpr size_t simdAlignment = 64;

    std::array<float, (size_t) half> twiddleRe {};
    std::array<float, (size_t) half> twiddleIm {};
    alignas (simdAlignment) Buffer packed {};
    alignas (simdAlignment) Buffer transformed {};
    std::array<Complex, (size_t) half> mirrored {};
    fftwf_plan forwardPlan = nullptr;
    fftwf_plan inversePlan = nullptr;
};
