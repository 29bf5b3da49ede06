#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <complex>

/** The transform of 2^order real samples, computed by JUCE's complex transform of half that size:
    even and odd samples travel as the real and imaginary parts of one complex sequence, and a twiddle
    pass separates (forward) or joins (inverse) their spectra. That is about twice as fast as running
    the real signal through a full-size complex transform, and unlike JUCE's real-only transforms,
    whose FFTW execution allocates a work buffer on every call, it allocates nothing. Results equal the
    full-size transform's up to float rounding. */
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
    }

    /** Where the caller puts the `size` real samples for `forward`. */
    float* input() noexcept { return reinterpret_cast<float*> (packed.data()); }

    /** Unnormalised forward transform of input() into bins 0 .. size / 2. */
    void forward (Complex* bins) noexcept
    {
        fft.perform (packed.data(), transformed.data(), false);

        const Complex z0 = transformed[0];
        bins[0] = { z0.real() + z0.imag(), 0.0f };
        bins[half] = { z0.real() - z0.imag(), 0.0f };

        // With a = Z[k] and b = conj Z[half - k], the even samples' spectrum is E = (a + b) / 2 and the
        // odd samples' O = (a - b) / 2i; X[k] = E + W^k O and X[half - k] = conj (E - W^k O). Each
        // step fills a bin of each half.
        for (int k = 1; k <= half / 2; ++k)
        {
            const Complex a = transformed[(size_t) k];
            const Complex b = std::conj (transformed[(size_t) (half - k)]);
            const float evenRe = 0.5f * (a.real() + b.real());
            const float evenIm = 0.5f * (a.imag() + b.imag());
            const float oddRe = 0.5f * (a.imag() - b.imag());
            const float oddIm = -0.5f * (a.real() - b.real());
            const float turnedRe = twiddleRe[(size_t) k] * oddRe - twiddleIm[(size_t) k] * oddIm;
            const float turnedIm = twiddleRe[(size_t) k] * oddIm + twiddleIm[(size_t) k] * oddRe;
            bins[half - k] = { evenRe - turnedRe, turnedIm - evenIm };
            bins[k] = { evenRe + turnedRe, evenIm + turnedIm }; // the middle bin's own formula last
        }
    }

    /** Inverse of bins 0 .. size / 2 of a real signal's spectrum, divided by `size` like JUCE's
        inverse transform; the samples are then in output(). */
    void inverse (const Complex* bins) noexcept
    {
        // The even samples' spectrum E = (X[k] + conj X[half - k]) / 2 and the odd samples'
        // O = (X[k] - conj X[half - k]) W^-k / 2 go in as Z[k] = E + iO; Z[half - k] = conj E + i conj O.
        for (int k = 0; k <= half / 2; ++k)
        {
            const Complex a = bins[k];
            const Complex b = std::conj (bins[half - k]);
            const float evenRe = 0.5f * (a.real() + b.real());
            const float evenIm = 0.5f * (a.imag() + b.imag());
            const float diffRe = 0.5f * (a.real() - b.real());
            const float diffIm = 0.5f * (a.imag() - b.imag());
            const float oddRe = twiddleRe[(size_t) k] * diffRe + twiddleIm[(size_t) k] * diffIm;
            const float oddIm = twiddleRe[(size_t) k] * diffIm - twiddleIm[(size_t) k] * diffRe;
            if (k > 0)
                packed[(size_t) (half - k)] = { evenRe + oddIm, oddRe - evenIm };
            packed[(size_t) k] = { evenRe - oddIm, evenIm + oddRe }; // the middle bin's own formula last
        }
        fft.perform (packed.data(), transformed.data(), true);
    }

    /** The `size` samples of the last inverse transform. */
    const float* output() const noexcept { return reinterpret_cast<const float*> (transformed.data()); }

private:
    static constexpr int half = size / 2;

    juce::dsp::FFT fft { order - 1 };
    std::array<float, (size_t) half> twiddleRe {};
    std::array<float, (size_t) half> twiddleIm {};
    std::array<Complex, (size_t) half> packed {};
    std::array<Complex, (size_t) half> transformed {};
};
