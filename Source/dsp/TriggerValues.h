#pragma once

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
    float probability = 1.0f;
    float mutation = 0.0f;
    float dynamics = 0.0f;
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
