#include "dsp/OnsetDetector.h"

#include "dsp/DspMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

OnsetDetector::OnsetDetector()
{
    prepare (sampleRate);
}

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
    onset = OnsetRecord {};

    // Plain Hann, not normalised: all flux and floor comparisons are in the raw transform's units.
    DspMath::fillHannWindow (window.data(), frameSize);
}

void OnsetDetector::updateSettings (float newThresholdDb, float newSensitivity, float minIntervalMs, float newKnee, float loHz,
                                    float hiHz) noexcept
{
    thresholdDb = newThresholdDb;
    sensitivity = TriggerParameters::sensitivity.clamp (newSensitivity);
    knee = TriggerParameters::knee.clamp (newKnee);
    minIntervalSamples = DspMath::millisecondsToSamples (minIntervalMs, sampleRate);

    const double binHz = sampleRate * 0.0009765625;
    const double nyquist = 0.5 * sampleRate;
    const double a = juce::jlimit (0.0, nyquist, (double) loHz);
    const double b = juce::jlimit (0.0, nyquist, (double) hiHz);
    bandLowBin = juce::jlimit (0, numBins - 1, (int) std::floor (std::min (a, b) / binHz));
    bandHighBin = juce::jlimit (bandLowBin, numBins - 1, (int) std::ceil (std::max (a, b) / binHz));
}

int OnsetDetector::pushUntilOnset (const float* samples, int count) noexcept
{
    int pushed = 0;
    while (pushed < count)
    {
        // Whole runs up to the next analysis frame, copied in at most two pieces around the ring.
        const int run = std::min (count - pushed, hopSize - hopCounter);
        const int beforeWrap = std::min (run, frameSize - historyPos);
        std::copy (samples + pushed, samples + pushed + beforeWrap, history.begin() + historyPos);
        std::copy (samples + pushed + beforeWrap, samples + pushed + run, history.begin());
        historyPos = (historyPos + run) & (frameSize - 1);

        // Saturates instead of wrapping, so hours without a hit never block the next one.
        samplesSinceOnset = samplesSinceOnset > INT_MAX - run ? INT_MAX : samplesSinceOnset + run;
        hopCounter += run;
        pushed += run;

        if (hopCounter == hopSize)
        {
            hopCounter = 0;
            if (analyseFrame())
                return pushed - 1;
        }
    }
    return -1;
}

bool OnsetDetector::analyseFrame() noexcept
{
    // The windowed frame, oldest sample first: the ring from the write position on, then its start.
    float* frame = fft.input();
    const int oldest = frameSize - historyPos;
    juce::FloatVectorOperations::multiply (frame, history.data() + historyPos, window.data(), oldest);
    juce::FloatVectorOperations::multiply (frame + oldest, history.data(), window.data() + oldest, historyPos);
    fft.forward (spectrum.data());

    std::array<float, numBins> rises;
    for (int k = 0; k < numBins; ++k)
    {
        const float magnitude = DspMath::magnitude (spectrum[(size_t) k]);
        rises[(size_t) k] = magnitude - previousMagnitudes[(size_t) k];
        previousMagnitudes[(size_t) k] = magnitude; // from here on: the current frame's magnitudes
    }

    // Falls add nothing; adding zero for them (instead of branching on a sign that changes from bin
    // to bin unpredictably) gives the same sum.
    float flux = 0.0f;
    for (int k = bandLowBin; k <= bandHighBin; ++k)
        flux += rises[(size_t) k] > 0.0f ? rises[(size_t) k] : 0.0f;

    const int nBins = std::max (1, bandHighBin - bandLowBin + 1);
    const float normFlux = flux / (float) nBins;
    fluxAverage = 0.985f * fluxAverage + 0.0149999857f * normFlux; // the new frame is part of its own average

    const float floor = DspMath::decibelsToGain (thresholdDb);
    const float limit = std::max (fluxAverage * ((1.0f - sensitivity) * 4.0f + 1.2f), floor);
    if (! (normFlux > limit) || samplesSinceOnset < minIntervalSamples)
        return false;

    samplesSinceOnset = 0;
    measureStrength (normFlux, limit);
    locatePeak();
    measureLoudnessAndBrightness (nBins);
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

void OnsetDetector::locatePeak() noexcept
{
    onset.peakOffset = 0;
    const int window12ms = (int) (sampleRate * 0.012);
    const int scanLength = std::min (window12ms, frameSize);
    float best = -1.0f;
    for (int k = 0; k < scanLength; ++k) // newest first, so ties keep the newer sample
    {
        const float magnitude = std::abs (history[(size_t) ((historyPos - 1 - k) & (frameSize - 1))]);
        if (magnitude > best)
        {
            best = magnitude;
            onset.peakOffset = k;
        }
    }
}

void OnsetDetector::measureLoudnessAndBrightness (int nBins) noexcept
{
    const auto& frameMagnitudes = previousMagnitudes; // already replaced by this frame's
    float sum = 0.0f;
    float weighted = 0.0f;
    for (int k = bandLowBin; k <= bandHighBin; ++k)
    {
        sum += frameMagnitudes[(size_t) k];
        weighted += (float) k * frameMagnitudes[(size_t) k];
    }

    const float bandMean = sum / (float) nBins;
    levelPeak = std::max (levelPeak * 0.95f, bandMean); // decays per onset, not per unit of time
    onset.loudness = juce::jlimit (0.0f, 1.0f, bandMean / std::max (levelPeak, 0.000000001f));

    const float centroid = sum > 0.000000001f ? weighted / sum : (float) bandLowBin;
    const int width = bandHighBin - bandLowBin >= 2 ? bandHighBin - bandLowBin : 1;
    onset.brightness = juce::jlimit (0.0f, 1.0f, (centroid - (float) bandLowBin) / (float) width);
}
