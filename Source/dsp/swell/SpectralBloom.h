#pragma once

#include "dsp/RealFft.h"
#include "dsp/swell/SquareSum.h"

#include <juce_core/juce_core.h>

#include <array>
#include <complex>

/** The Reverse Swell's Spectral engine: freezes the magnitude spectrum of a hit's source segment,
    stacks copies of it stretched by the intervals of a chord, and resynthesises the chord with random
    phases, one frame every 1024 samples, levelled to the segment's RMS.

    The engine itself holds the transform and the tables that every event shares. What one event
    still has to do is a `Render`, kept with its slot: its segment and chord intervals, its spectra
    once analysed, its position in the random sequence and its running levelling sums. The work is
    done in order, any part at a time, and gives the same samples however it is divided. */
class SpectralBloom
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int hopSize = fftSize / 2;
    static constexpr int numBins = fftSize / 2 + 1;
    static constexpr int phaseTableBits = 12;
    static constexpr int phaseTableSize = 1 << phaseTableBits;
    static constexpr int maxChordVoices = 8;

    using Spectrum = std::array<float, numBins>;

    /** One event's synthesis, from the analysis of its segment to its levelling gains. */
    struct Render
    {
        std::array<const float*, 2> segment {}; // kept by the caller until the analysis is done
        int segmentLength = 0;
        std::array<float, maxChordVoices> chordOffsets {};
        int chordVoices = 1;
        bool analysed = false;

        std::array<Spectrum, 2> chord {};
        std::array<juce::Random, 2> channelRandom; // each channel's phase draws
        std::array<SquareSum, 2> energies;
        int length = 0;
        int nextHop = 0; // start of the next frame to make
        float startSemitones = 0.0f, endSemitones = 0.0f;
        float level = 0.0f; // the segment's RMS, which the output is levelled to

        int hops() const noexcept { return (length + hopSize - 1) / hopSize; }
        /** The analysis counts as one unit of work, each frame as another. */
        int workLeft() const noexcept { return (analysed ? 0 : 1) + hops() - nextHop / hopSize; }
        bool isComplete() const noexcept { return analysed && nextHop >= length; }
    };

    /** Fills the window and phase tables and clears the analysis. */
    void prepare (int channels) noexcept;

    /** Starts an event of `length` samples from `segment` with the chord's intervals. Its phases are
        the next draws of `random`, which moves on past all of them, so that later draws are what they
        would be had the event been synthesised at once. */
    void begin (Render& render, const std::array<const float*, 2>& segment, int segmentLength, const float* chordOffsets, int chordVoices,
                int length, float startSemitones, float endSemitones, juce::Random& random) const noexcept;

    /** Does up to `units` more of the event's work: first the analysis of its segment, then its frames
        into `outputs`; every sample before the next frame's start is then final apart from the
        levelling gain. */
    void synthesise (Render& render, const std::array<float*, 2>& outputs, int units) noexcept;

    /** What each channel of a complete render is multiplied by: the segment's RMS over its own. */
    std::array<float, 2> levellingGains (const Render& render) const noexcept;

    /** The newest analysis: each channel's magnitude spectrum and its chord. */
    const Spectrum& captureSpectrum (int channel) const noexcept { return captureSpectra[(size_t) channel]; }
    const Spectrum& chordSpectrum (int channel) const noexcept { return chordSpectra[(size_t) channel]; }

private:
    /** The magnitude spectra of the segment's oldest 2048 samples (or all of it) in each channel,
        their chord, and the segment's level. */
    void analyse (Render& render) noexcept;
    void analyseChannel (int channel, const float* segment, int segmentLength) noexcept;
    void stackChord (int channel, const float* chordOffsets, int chordVoices) noexcept;
    template <typename MagnitudeOfBin>
    void drawFrame (juce::Random& phaseRandom, MagnitudeOfBin magnitudeOf, int audibleBins) noexcept;

    int numChannels = 2;
    RealFft<fftOrder> fft;
    std::array<float, fftSize> analysisWindow {};
    std::array<float, fftSize> synthesisWindow {}; // the analysis window divided by the transform size
    std::array<float, phaseTableSize> phaseCos {}, phaseSin {};
    std::array<Spectrum, 2> captureSpectra {};
    std::array<Spectrum, 2> chordSpectra {};
    Spectrum sweptPositions {}; // where a swept frame's bins read the chord
    std::array<std::complex<float>, numBins> bins {}; // the analysis spectrum
    std::array<float, numBins> frameRe {}, frameIm {}; // each synthesis frame's spectrum
};
