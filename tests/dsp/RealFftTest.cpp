/*
 * Checks RealFft against juce::dsp::FFT run at the full complex size. The forward bins must match
 * the first numBins of the full spectrum, and the inverse of a Hermitian spectrum must match the
 * full inverse. Forward followed by inverse must give back the signal, and neither transform may
 * allocate. Input is written into the buffer that input() returns before forward, and the inverse
 * result is read from output().
 */
#include "dsp/RealFft.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace
{
using Complex = std::complex<float>;

/** Noise with a DC offset and a tone at the Nyquist frequency, so every special bin carries energy. */
std::vector<float> testSignal (int size, int seed)
{
    juce::Random random (seed);
    std::vector<float> signal ((size_t) size);
    for (int i = 0; i < size; ++i)
        signal[(size_t) i] = 0.3f + (2.0f * random.nextFloat() - 1.0f) + ((i & 1) != 0 ? -0.25f : 0.25f);
    return signal;
}

/** The inverse of complex bins, handed over as separate real and imaginary parts. */
template <int order>
void inverseOf (RealFft<order>& fft, const std::vector<Complex>& bins)
{
    std::vector<float> re, im;
    for (const auto& bin : bins)
    {
        re.push_back (bin.real());
        im.push_back (bin.imag());
    }
    fft.inverse (re.data(), im.data());
}

/** The spectrum of a real signal as the full-size complex transform gives it. */
std::vector<Complex> fullSizeSpectrum (const std::vector<float>& signal, int order)
{
    juce::dsp::FFT fft (order);
    std::vector<Complex> in (signal.size()), out (signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        in[i] = { signal[i], 0.0f };
    // false selects the forward transform. The imaginary inputs are zero, so this is the real
    // signal's spectrum, of which only the first numBins are compared.
    fft.perform (in.data(), out.data(), false);
    return out;
}

template <int order>
void expectForwardMatchesFullSize()
{
    auto fft = std::make_unique<RealFft<order>>();
    const auto signal = testSignal (RealFft<order>::size, order);
    std::copy (signal.begin(), signal.end(), fft->input());
    std::vector<Complex> bins ((size_t) RealFft<order>::numBins);
    fft->forward (bins.data());

    const auto reference = fullSizeSpectrum (signal, order);
    for (int k = 0; k < RealFft<order>::numBins; ++k)
    {
        // Unnormalised: the DC bin is the plain sum, about 0.3 x size here.
        const float tolerance = 2.0e-6f * (float) RealFft<order>::size;
        EXPECT_NEAR (bins[(size_t) k].real(), reference[(size_t) k].real(), tolerance) << "order " << order << ", bin " << k;
        EXPECT_NEAR (bins[(size_t) k].imag(), reference[(size_t) k].imag(), tolerance) << "order " << order << ", bin " << k;
    }
}

template <int order>
void expectInverseMatchesFullSize()
{
    // A spectrum of random magnitudes and phases with a real Nyquist bin, as the synthesis makes it.
    constexpr int size = RealFft<order>::size;
    constexpr int numBins = RealFft<order>::numBins;
    juce::Random random (order);
    std::vector<Complex> bins ((size_t) numBins), full ((size_t) size), reference ((size_t) size);
    for (int k = 1; k < numBins - 1; ++k)
        bins[(size_t) k] = std::polar (random.nextFloat() * 10.0f, random.nextFloat() * 6.2831853f);
    bins[0] = { 3.0f, 0.0f };
    bins[(size_t) numBins - 1] = { -2.0f, 0.0f };
    for (int k = 0; k < numBins; ++k)
        full[(size_t) k] = bins[(size_t) k];
    // Mirroring bins 1 to numBins - 2 as conjugates at size - k makes the full spectrum Hermitian,
    // so its inverse is real. DC and Nyquist are their own mirrors and are set real above.
    for (int k = 1; k < numBins - 1; ++k)
        full[(size_t) (size - k)] = std::conj (bins[(size_t) k]);
    // true runs the inverse, and only the real parts are compared. Agreement within 2e-6 means
    // RealFft::inverse must scale exactly as this inverse does.
    juce::dsp::FFT (order).perform (full.data(), reference.data(), true);

    auto fft = std::make_unique<RealFft<order>>();
    inverseOf (*fft, bins);
    for (int i = 0; i < size; ++i)
        EXPECT_NEAR (fft->output()[i], reference[(size_t) i].real(), 2.0e-6f) << "order " << order << ", sample " << i;
}
} // namespace

TEST (RealFft, ForwardMatchesTheFullSizeComplexTransform)
{
    expectForwardMatchesFullSize<10>();
    expectForwardMatchesFullSize<11>();
}

TEST (RealFft, InverseMatchesTheFullSizeComplexTransform)
{
    expectInverseMatchesFullSize<10>();
    expectInverseMatchesFullSize<11>();
}

TEST (RealFft, InverseUndoesForward)
{
    auto fft = std::make_unique<RealFft<11>>();
    const auto signal = testSignal (RealFft<11>::size, 5);
    std::copy (signal.begin(), signal.end(), fft->input());
    std::vector<Complex> bins ((size_t) RealFft<11>::numBins);
    fft->forward (bins.data());
    // Feeding the forward bins straight back must reproduce the input within 1e-5, so the two
    // scalings together cancel.
    inverseOf (*fft, bins);
    for (int i = 0; i < RealFft<11>::size; ++i)
        ASSERT_NEAR (fft->output()[i], signal[(size_t) i], 1.0e-5f) << i;
}

TEST (RealFft, TransformsAllocateNothing)
{
    if (! AllocationScope::isAvailable())
        GTEST_SKIP() << "allocations are not countable in this build";

    auto fft = std::make_unique<RealFft<11>>();
    std::vector<Complex> bins ((size_t) RealFft<11>::numBins);
    std::vector<float> re (bins.size()), im (bins.size());
    // Only calls between creating the scope and reading it are counted. The transform object and
    // all buffers are made before, so any allocation seen comes from forward or inverse.
    AllocationScope scope;
    fft->forward (bins.data());
    fft->inverse (re.data(), im.data());
    EXPECT_EQ (scope.allocations(), 0);
}
