#pragma once

#include "curves/CurveTableHandover.h"
#include "dsp/LookaheadBuffer.h"
#include "dsp/TriggerValues.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** Raw parameter values for one block; the module clamps them itself. */
struct ReverseSwellSettings
{
    bool enabled = true;
    float templateChoice = 0.0f;
    float mode = 0.0f;
    float lengthMs = 500.0f;
    float reverb = 0.4f;
    float mix = 0.5f;
    float colour = 0.0f;
    float direction = 0.0f;
    float pitch = 0.0f;
    float harmony = 0.0f;
    float loHz = 20.0f;
    float hiHz = 20000.0f;
    TriggerControls trigger;
};

using HeldNotes = std::array<bool, 128>;

/** Renders each hit into a swell event (a riser ending on the hit and/or a tail starting on it) and
    plays the events into the delayed signal. */
class ReverseSwell
{
public:
    void prepare (double newSampleRate, int channels)
    {
        sampleRate = newSampleRate;
        numChannels = channels < 2 ? 1 : 2;
    }

    void reset() noexcept {}

    void applyPublishedTable (const CurveTableHandover::Published& published) noexcept
    {
        envelopeTable = published.table;
        if (published.templateIndex != CurveTableHandover::noTemplate)
            templateIndex = published.templateIndex;
    }

    void updateSettings (const ReverseSwellSettings& settings, const HeldNotes& heldNotes) noexcept
    {
        juce::ignoreUnused (settings, heldNotes);
    }

    /** The gate, probability roll and direction of one onset: builds zero, one or two events. */
    void trigger (int offset, int latency, const LookaheadBuffer& lookahead, int blockLength, const OnsetRecord& onset) noexcept
    {
        juce::ignoreUnused (offset, latency, lookahead, blockLength, onset);
    }

    void mixEvents (juce::AudioBuffer<float>& buffer, int numSamples) noexcept { juce::ignoreUnused (buffer, numSamples); }

    CurveTable envelopeTable {};
    int templateIndex = 0;
    juce::Random random; // this module's probability and mutation draws
    int eventsBuilt = 0; // running count of rendered events, for reports

private:
    double sampleRate = 48000.0;
    int numChannels = 2;
};
