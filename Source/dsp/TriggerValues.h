#pragma once

#include "dsp/ParameterSnapshot.h"

#include <juce_core/juce_core.h>

/** What the detector tells the modules about one hit (valid until the next onset). */
struct OnsetRecord
{
    int peakOffset = 0;     // samples from the newest sample back to the largest one of the last 12 ms
    float strength = 1.0f;  // knee-shaped strength, 0..1
    float loudness = 1.0f;  // level relative to recent hits, 0..1
    float brightness = 0.5f; // spectral centroid within the trigger band, 0..1
};

/** A module's own copies of the global trigger-character controls, each 0..1. */
struct TriggerControls
{
    float probability = TriggerParameters::probability.defaultValue;
    float mutation = TriggerParameters::mutation.defaultValue;
    float dynamics = TriggerParameters::dynamics.defaultValue;

    /** The block's values, kept within their ranges. */
    static TriggerControls from (const ParameterSnapshot& parameters) noexcept
    {
        return TriggerControls { parameters.value<TriggerParameters::probability>(), parameters.value<TriggerParameters::mutation>(),
                                 parameters.value<TriggerParameters::dynamics>() }
            .clamped();
    }

    /** Each control kept within its parameter's range. */
    TriggerControls clamped() const noexcept
    {
        return { TriggerParameters::probability.clamp (probability), TriggerParameters::mutation.clamp (mutation),
                 TriggerParameters::dynamics.clamp (dynamics) };
    }
};

/** How one module reacts to one hit. */
struct TriggerValues
{
    bool fires = false;
    float depth = 1.0f;
    float lengthScale = 1.0f;
};

/** Rolls probability, then mutation, drawing from `random` only when a control needs it. */
TriggerValues computeTriggerValues (const OnsetRecord& onset, const TriggerControls& controls, juce::Random& random) noexcept;
