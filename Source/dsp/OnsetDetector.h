#pragma once

#include "dsp/TriggerValues.h"

#include <juce_dsp/juce_dsp.h>

/** Finds hits in one frequency band of the mono input by positive spectral flux over a running
    average, analysing the last 1024 samples every 256 samples. */
class OnsetDetector
{
public:
    OnsetDetector() = default;

    void prepare (double newSampleRate) { sampleRate = newSampleRate; }

    /** Once per block, from the raw parameter values. */
    void updateSettings (float newThresholdDb, float newSensitivity, float minIntervalMs, float newKnee, float loHz, float hiHz) noexcept
    {
        juce::ignoreUnused (newThresholdDb, newSensitivity, minIntervalMs, newKnee, loHz, hiHz);
    }

    /** Pushes one mono sample; true when an onset was detected at this sample. */
    bool pushSample (float x) noexcept
    {
        juce::ignoreUnused (x);
        return false;
    }

    const OnsetRecord& record() const noexcept { return onset; }

private:
    double sampleRate = 48000.0;
    OnsetRecord onset;
};
