#pragma once

#include "dsp/RealFft.h"
#include "dsp/TriggerValues.h"

#include <array>
#include <climits>

/** Finds hits in one frequency band of the mono input by positive spectral flux over a running
    average, analysing the last 1024 samples every 256 samples. */
class OnsetDetector
{
public:
    static constexpr int fftOrder = 10;
    static constexpr int frameSize = 1 << fftOrder;
    static constexpr int hopSize = 256;
    static constexpr int numBins = frameSize / 2;

    OnsetDetector();

    /** Restarts the analysis for a sample rate: empty history, zero average, no recent onset. */
    void prepare (double newSampleRate);

    /** Once per block, from the raw parameter values. The band edges may come in either order. */
    void updateSettings (float newThresholdDb, float newSensitivity, float minIntervalMs, float newKnee, float loHz, float hiHz) noexcept;

    /** Pushes mono samples in order until one of them is an onset: returns that sample's index, or -1
        when all `count` were pushed without one. The samples after an onset are not pushed. */
    int pushUntilOnset (const float* samples, int count) noexcept;

    /** Pushes one mono sample; true when an onset was detected at this sample. */
    bool pushSample (float x) noexcept { return pushUntilOnset (&x, 1) == 0; }

    /** The last onset's record; valid until the next onset. */
    const OnsetRecord& record() const noexcept { return onset; }

    int getBandLowBin() const noexcept { return bandLowBin; }
    int getBandHighBin() const noexcept { return bandHighBin; }
    int getMinIntervalSamples() const noexcept { return minIntervalSamples; }

    /** Magnitudes of bins 0..511 of the last analysis frame, in the transform's unnormalised units. */
    const std::array<float, numBins>& magnitudes() const noexcept { return previousMagnitudes; }

private:
    bool analyseFrame() noexcept;
    void measureStrength (float normFlux, float limit) noexcept;
    void locatePeak() noexcept;
    void measureLoudnessAndBrightness (int nBins) noexcept;

    RealFft<fftOrder> fft;
    std::array<float, frameSize> window {}; // plain Hann, not normalised
    std::array<float, frameSize> history {};
    int historyPos = 0;
    int hopCounter = 0;
    std::array<float, numBins> previousMagnitudes {};
    float fluxAverage = 0.0f;
    int bandLowBin = 0;
    int bandHighBin = numBins - 1;
    float levelPeak = 0.000001f;
    float knee = TriggerParameters::knee.defaultValue;
    OnsetRecord onset; // peakOffset, strength, loudness and brightness of the last onset
    double sampleRate = 48000.0;
    float thresholdDb = TriggerParameters::threshold.defaultValue;
    float sensitivity = TriggerParameters::sensitivity.defaultValue;
    int minIntervalSamples = 4800;
    int samplesSinceOnset = 1 << 24; // starts huge so the first hit is never blocked

    std::array<std::complex<float>, RealFft<fftOrder>::numBins> spectrum {}; // kept here rather than on the audio thread's stack
};
