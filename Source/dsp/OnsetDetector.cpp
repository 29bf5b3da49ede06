#include "dsp/OnsetDetector.h"

#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>

OnsetDetector::OnsetDetector () { prepare (sampleRate); }

void OnsetDetector::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    history.fill (0.0f);
    historyPos = 0;
    hopCounter = 0;
    previousMagnitudes.fill (0.0f);
    fluxAverage = 0.0f;
    samplesSinceOnset = 1 << 24;
    levelPeak = 0.000001f;
    onset = OnsetRecord{};

    // Plain Hann, not normalised: all flux and floor comparisons are in the raw transform's units.
    window.fillWindowingTables ((size_t)frameSize, juce::dsp::WindowingFunction<float>::hann, false);
}

void OnsetDetector::updateSettings (float newThresholdDb, float newSensitivity, float minIntervalMs, float newKnee, float loHz,
                                    float hiHz) noexcept
{
    thresholdDb = newThresholdDb;
    sensitivity = juce::jlimit (0.0f, 1.0f, newSensitivity);
    knee = juce::jlimit (0.0f, 1.0f, newKnee);
    minIntervalSamples = DspMath::millisecondsToSamples (minIntervalMs, sampleRate);

    const double binHz = sampleRate * 0.0009765625;
    const double nyquist = 0.5 * sampleRate;
    const double a = juce::jlimit (0.0, nyquist, (double)loHz);
    const double b = juce::jlimit (0.0, nyquist, (double)hiHz);
    bandLowBin = juce::jlimit (0, numBins - 1, (int)std::floor (std::min (a, b) / binHz));
    bandHighBin = juce::jlimit (bandLowBin, numBins - 1, (int)std::ceil (std::max (a, b) / binHz));
}

bool OnsetDetector::analyseFrame () noexcept
{
    // The transform works in place on twice the frame size; 8 KB of stack keeps the audio thread
    // free of allocation.
    float frame[2 * frameSize];
    const auto oldest = (size_t)historyPos;
    std::copy (history.begin () + (std::ptrdiff_t)oldest, history.end (), frame);
    std::copy (history.begin (), history.begin () + (std::ptrdiff_t)oldest, frame + (frameSize - oldest));
    std::fill (frame + frameSize, frame + 2 * frameSize, 0.0f);

    window.multiplyWithWindowingTable (frame, (size_t)frameSize);
    fft.performFrequencyOnlyForwardTransform (frame, false);

    float flux = 0.0f;
    for (int k = 0; k < numBins; ++k)
    {
        const float rise = frame[k] - previousMagnitudes[(size_t)k];
        if (rise > 0.0f && k >= bandLowBin && k <= bandHighBin)
            flux += rise;
        previousMagnitudes[(size_t)k] = frame[k];
    }

    const int nBins = std::max (1, bandHighBin - bandLowBin + 1);
    const float normFlux = flux / (float)nBins;
    fluxAverage = 0.985f * fluxAverage + 0.0149999857f * normFlux; // the new frame is part of its own average

    const float floor = DspMath::decibelsToGain (thresholdDb);
    const float limit = std::max (fluxAverage * ((1.0f - sensitivity) * 4.0f + 1.2f), floor);
    if (! (normFlux > limit) || samplesSinceOnset < minIntervalSamples)
        return false;

    samplesSinceOnset = 0;
    measureStrength (normFlux, limit);
    locatePeak ();
    measureLoudnessAndBrightness (frame, nBins);
    return true;
}

void OnsetDetector::measureStrength (float normFlux, float limit) noexcept
{
    if (knee <= 0.0001f)
    {
        onset.strength = 1.0f;
        return;
    }

    const float excess = limit > 0.000000001f ? (normFlux - limit) / limit : 1.0f;
    const float width = 2.0f * knee > 0.000001f ? 2.0f * knee : 0.000001f;
    const float t = juce::jlimit (0.0f, 1.0f, excess / width);
    onset.strength = t * t * (3.0f - 2.0f * t);
}

void OnsetDetector::locatePeak () noexcept
{
    onset.peakOffset = 0;
    const int window12ms = (int)(sampleRate * 0.012);
    const int scanLength = std::min (window12ms, frameSize);
    float best = -1.0f;
    for (int k = 0; k < scanLength; ++k) // newest first, so ties keep the newer sample
    {
        const float magnitude = std::abs (history[(size_t)((historyPos - 1 - k) & (frameSize - 1))]);
        if (magnitude > best)
        {
            best = magnitude;
            onset.peakOffset = k;
        }
    }
}

void OnsetDetector::measureLoudnessAndBrightness (const float* frameMagnitudes, int nBins) noexcept
{
    float sum = 0.0f;
    float weighted = 0.0f;
    for (int k = bandLowBin; k <= bandHighBin; ++k)
    {
        sum += frameMagnitudes[k];
        weighted += (float)k * frameMagnitudes[k];
    }

    const float bandMean = sum / (float)nBins;
    levelPeak = std::max (levelPeak * 0.95f, bandMean); // decays per onset, not per unit of time
    onset.loudness = juce::jlimit (0.0f, 1.0f, bandMean / std::max (levelPeak, 0.000000001f));

    const float centroid = sum > 0.000000001f ? weighted / sum : (float)bandLowBin;
    const int width = bandHighBin - bandLowBin >= 2 ? bandHighBin - bandLowBin : 1;
    onset.brightness = juce::jlimit (0.0f, 1.0f, (centroid - (float)bandLowBin) / (float)width);
}
