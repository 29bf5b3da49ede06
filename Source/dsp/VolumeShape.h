#pragma once

#include "curves/CurveTableHandover.h"
#include "dsp/TriggerValues.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Raw parameter values for one block; the module clamps them itself. */
struct VolumeShapeSettings
{
    bool enabled = true;
    float templateChoice = 0.0f;
    float lengthMs = 200.0f;
    float intensity = 1.0f;
    float mix = 1.0f;
    float loHz = 20.0f;
    float hiHz = 20000.0f;
    TriggerControls trigger;
};

/** Imposes the drawable gain envelope on the output after every hit, in up to 32 overlapping voices. */
class VolumeShape
{
public:
    void prepare (double newSampleRate) { sampleRate = newSampleRate; }
    void reset() noexcept {}

    /** Takes a table handed over from the message thread. */
    void applyPublishedTable (const CurveTableHandover::Published& published) noexcept
    {
        curveTable = published.table;
        if (published.templateIndex != CurveTableHandover::noTemplate)
            tableIndex = published.templateIndex;
    }

    void updateSettings (const VolumeShapeSettings& settings) noexcept { juce::ignoreUnused (settings); }

    /** Starts a voice `latency + offset` samples from the current block's start, if the roll passes. */
    void trigger (int offset, int latency, const OnsetRecord& onset) noexcept { juce::ignoreUnused (offset, latency, onset); }

    /** Applies the gain envelope of all voices; `gainScratch` holds at least numSamples floats. */
    void render (juce::AudioBuffer<float>& buffer, int numSamples, float* gainScratch) noexcept
    {
        juce::ignoreUnused (buffer, numSamples, gainScratch);
    }

    CurveTable curveTable {};
    int tableIndex = 0;
    juce::Random random; // this module's probability and mutation draws
    int voicesStarted = 0; // running count of started voices, for reports

private:
    double sampleRate = 48000.0;
};
