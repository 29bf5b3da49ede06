#include "dsp/swell/SpectralBloom.h"

#include "dsp/DspMath.h"
#include "dsp/RandomDraws.h"
#include "dsp/VectorDispatch.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float twoPi = 6.2831855f;
constexpr float sweepThreshold = 0.0001f;
constexpr int lastBin = SpectralBloom::numBins - 1;

/** Where bin k of a spectrum stretched by `ratio` reads the original: k / ratio. Returns how many
    bins read inside the original; the positions rise with k, so those come first. */
int stretchPositions (float ratio, SpectralBloom::Spectrum& positions) noexcept
{
    for (int k = 0; k < SpectralBloom::numBins; ++k)
        positions[(size_t) k] = static_cast<float> (k) / ratio;
    const auto firstOutside = std::partition_point (positions.begin(), positions.end(), [] (float p) { return p <= static_cast<float> (lastBin); });
    return static_cast<int> (firstOutside - positions.begin());
}

/** The spectrum stretched by `ratio`: bin k takes the magnitude at bin k / ratio, linearly
    interpolated, or silence where that lies past the last bin. */
void resampleSpectrum (const SpectralBloom::Spectrum& source, float ratio, SpectralBloom::Spectrum& destination) noexcept
{
    // The positions are held in `destination` until read.
    const int inside = stretchPositions (ratio, destination);
    DspMath::readLinear (source.data(), lastBin, destination.data(), destination.data(), inside);
    std::fill (destination.begin() + inside, destination.end(), 0.0f);
}
} // namespace

void SpectralBloom::prepare (int channels) noexcept
{
    numChannels = channels < 2 ? 1 : 2;
    for (int i = 0; i < fftSize; ++i)
    {
        analysisWindow[(size_t) i] = 0.5f - 0.5f * std::cos (static_cast<float> (i) * twoPi / static_cast<float> (fftSize - 1));
        // A power of two: frame x synthesisWindow rounds exactly as frame / fftSize x analysisWindow.
        synthesisWindow[(size_t) i] = analysisWindow[(size_t) i] / static_cast<float> (fftSize);
    }
    for (int j = 0; j < phaseTableSize; ++j)
    {
        const float theta = static_cast<float> (j) * twoPi * (1.0f / static_cast<float> (phaseTableSize));
        phaseCos[(size_t) j] = std::cos (theta);
        phaseSin[(size_t) j] = std::sin (theta);
    }
    for (auto& spectrum : captureSpectra)
        spectrum.fill (0.0f);
}

void SpectralBloom::analyse (Render& render) noexcept
{
    const int segmentLength = render.segmentLength;
    double sum = 0.0;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* segment = render.segment[(size_t) ch];
        analyseChannel (ch, segment, segmentLength);
        stackChord (ch, render.chordOffsets.data(), render.chordVoices);
        render.chord[(size_t) ch] = chordSpectra[(size_t) ch];
        sum += SquareSum::of (segment, segmentLength);
    }

    // The segment's RMS across all its channels.
    const int count = numChannels * segmentLength;
    render.level = count > 0 ? static_cast<float> (std::sqrt (sum / count)) : 0.0f;
    render.analysed = true;
}

void SpectralBloom::analyseChannel (int channel, const float* segment, int segmentLength) noexcept
{
    // The oldest 2048 samples of the segment (or all of it) under the start of the window.
    float* frame = fft.input();
    const int analysed = std::min (segmentLength, fftSize);
    juce::FloatVectorOperations::multiply (frame, segment, analysisWindow.data(), analysed);
    std::fill (frame + analysed, frame + fftSize, 0.0f);
    fft.forward (bins.data());

    auto& magnitudes = captureSpectra[(size_t) channel];
    for (int k = 0; k < numBins; ++k)
        magnitudes[(size_t) k] = DspMath::magnitude (bins[(size_t) k]);
}

void SpectralBloom::stackChord (int channel, const float* chordOffsets, int chordVoices) noexcept
{
    // A ratio above 1 stretches the spectrum upwards; below 1 it compresses it and leaves the top empty.
    const auto& source = captureSpectra[(size_t) channel];
    auto& chord = chordSpectra[(size_t) channel];
    chord.fill (0.0f);
    Spectrum voice;
    for (int v = 0; v < chordVoices; ++v)
    {
        resampleSpectrum (source, std::exp2 (chordOffsets[v] / 12.0f), voice);
        for (int k = 0; k < numBins; ++k)
            chord[(size_t) k] += voice[(size_t) k];
    }
}

void SpectralBloom::begin (Render& render, const std::array<const float*, 2>& segment, int segmentLength, const float* chordOffsets,
                          int chordVoices, int length, float startSemitones, float endSemitones, juce::Random& random) const noexcept
{
    render.segment = segment;
    render.segmentLength = segmentLength;
    std::copy (chordOffsets, chordOffsets + chordVoices, render.chordOffsets.begin());
    render.chordVoices = chordVoices;
    render.analysed = false;
    render.length = length;
    render.nextHop = 0;
    render.startSemitones = startSemitones;
    render.endSemitones = endSemitones;
    render.energies = {};

    // Every frame draws a phase for each bin, and all of channel 0's frames draw before channel 1's.
    // Channel 1 draws from a copy of the generator moved on past channel 0's draws, so the channels
    // can go through frame by frame together and share each frame's stretch.
    const int drawsPerChannel = render.hops() * numBins;
    render.channelRandom = { random, random };
    RandomDraws::skip (render.channelRandom[1], drawsPerChannel);
    RandomDraws::skip (random, numChannels * drawsPerChannel);
}

template <typename MagnitudeOfBin>
void SpectralBloom::drawFrame (juce::Random& phaseRandom, MagnitudeOfBin magnitudeOf, int audibleBins) noexcept
{
    // A random phase for every bin, 0 and the last included: the top 12 bits of a draw each. Bins from
    // `audibleBins` on are silent, so their draws are skipped rather than made.
    RandomDraws::forEachTopBits (phaseRandom, phaseTableBits, audibleBins, [&] (int k, int phase) {
        const float magnitude = magnitudeOf (k);
        frameRe[(size_t) k] = magnitude * phaseCos[(size_t) phase];
        frameIm[(size_t) k] = magnitude * phaseSin[(size_t) phase];
    });
    RandomDraws::skip (phaseRandom, numBins - audibleBins);
    std::fill (frameRe.begin() + audibleBins, frameRe.end(), 0.0f);
    std::fill (frameIm.begin() + audibleBins, frameIm.end(), 0.0f);

    // A real frame without DC whose Nyquist bin has zero phase.
    frameRe[0] = frameIm[0] = 0.0f;
    frameRe[(size_t) hopSize] = audibleBins > hopSize ? magnitudeOf (hopSize) : 0.0f;
    frameIm[(size_t) hopSize] = 0.0f;
}

void SpectralBloom::synthesise (Render& render, const std::array<float*, 2>& outputs, int units) noexcept
{
    VectorDispatch::run ([&] {
        if (! render.analysed && units > 0)
        {
            analyse (render);
            --units;
        }

        const int length = render.length;
        const float startSemitones = render.startSemitones;
        const float endSemitones = render.endSemitones;
        const bool sweeping = std::abs (startSemitones) > sweepThreshold || std::abs (endSemitones) > sweepThreshold;
        const float sweepSpan = static_cast<float> (std::max (length - 1, 1));

        for (int made = 0; made < units && render.nextHop < length; ++made)
        {
            const int hop = render.nextHop;

            // The pitch is constant within a frame and steps once per hop; a swept frame reads the chord
            // stretched as resampleSpectrum stretches it, bin by bin as the phases are drawn.
            int inside = numBins;
            if (sweeping)
            {
                const float semitones = startSemitones + (static_cast<float> (hop) / sweepSpan) * (endSemitones - startSemitones);
                inside = stretchPositions (std::exp2 (semitones / 12.0f), sweptPositions);
            }

            for (int ch = 0; ch < numChannels; ++ch)
            {
                const auto& chord = render.chord[(size_t) ch];
                if (sweeping)
                    drawFrame (render.channelRandom[(size_t) ch], [&] (int k) { return DspMath::readLinearAt (chord.data(), lastBin, sweptPositions[(size_t) k]); }, inside);
                else
                    drawFrame (render.channelRandom[(size_t) ch], [&] (int k) { return chord[(size_t) k]; }, numBins);
                fft.inverse (frameRe.data(), frameIm.data());

                // Overlap-add: the frame's first half adds to the previous frame's second half, its second
                // half (the first frame: all of it) is new.
                float* output = outputs[(size_t) ch];
                const float* frame = fft.output();
                const int count = std::min (fftSize, length - hop);
                const int overlapping = hop == 0 ? 0 : std::min (hopSize, count);
                for (int j = 0; j < overlapping; ++j)
                    output[hop + j] += frame[j] * synthesisWindow[(size_t) j];
                for (int j = overlapping; j < count; ++j)
                    output[hop + j] = frame[j] * synthesisWindow[(size_t) j];

                // No later frame reaches back before the next hop.
                const int finalEnd = hop + hopSize < length ? hop + hopSize : length;
                render.energies[(size_t) ch].add (output + hop, finalEnd - hop);
            }
            render.nextHop = hop + hopSize;
        }
    });
}

std::array<float, 2> SpectralBloom::levellingGains (const Render& render) const noexcept
{
    std::array<float, 2> gains { 0.0f, 0.0f };
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float rms = static_cast<float> (std::sqrt (render.energies[(size_t) ch].total() / render.length));
        gains[(size_t) ch] = rms > 1e-9f ? render.level / rms : 0.0f;
    }
    return gains;
}
