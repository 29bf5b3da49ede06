#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

/** One parameter's raw value as the parameter tree holds it, and the value read in its place when that
    is not a finite number: JUCE's parameters keep a NaN a host sets, their range limits pass it through. */
struct RawParameterValue
{
    const std::atomic<float>& raw;
    float fallback;
};

/** The raw value of every parameter, looked up once so the audio thread never searches by name. */
struct ParameterValues
{
    explicit ParameterValues (const juce::AudioProcessorValueTreeState& tree);

    RawParameterValue threshold;
    RawParameterValue sensitivity;
    RawParameterValue minInterval;
    RawParameterValue knee;
    RawParameterValue loHz;
    RawParameterValue hiHz;
    RawParameterValue probability;
    RawParameterValue mutation;
    RawParameterValue dynamics;
    RawParameterValue rsEnable;
    RawParameterValue rsPreset;
    RawParameterValue rsMode;
    RawParameterValue rsLength;
    RawParameterValue rsReverb;
    RawParameterValue rsMix;
    RawParameterValue rsColor;
    RawParameterValue rsDirection;
    RawParameterValue rsPitch;
    RawParameterValue rsHarmony;
    RawParameterValue rsLoHz;
    RawParameterValue rsHiHz;
    RawParameterValue vsEnable;
    RawParameterValue vsPreset;
    RawParameterValue vsLength;
    RawParameterValue vsIntensity;
    RawParameterValue vsMix;
    RawParameterValue vsLoHz;
    RawParameterValue vsHiHz;
    RawParameterValue outputGain;
    RawParameterValue bypass;
    RawParameterValue latencyMode;
};

/** Reading conventions shared by every consumer of a raw parameter value. */
namespace ParameterRead
{
/** A parameter's default in its own units, as a host and a restored state see it. */
inline float defaultValue (const juce::RangedAudioParameter& parameter) { return parameter.convertFrom0to1 (parameter.getDefaultValue()); }

/** The raw value, or the parameter's default while the tree holds NaN or an infinity. */
inline float value (const RawParameterValue& parameter) noexcept
{
    const float raw = parameter.raw.load (std::memory_order_relaxed);
    return std::isfinite (raw) ? raw : parameter.fallback;
}

inline bool isOn (const RawParameterValue& parameter) noexcept { return value (parameter) > 0.5f; }
inline float clamped (const RawParameterValue& parameter, float low, float high) noexcept
{
    return juce::jlimit (low, high, value (parameter));
}

/** A choice is its raw value truncated to an integer and clamped to the valid indices. */
inline int choice (const RawParameterValue& parameter, int lastIndex) noexcept
{
    return juce::jlimit (0, lastIndex, static_cast<int> (value (parameter)));
}
} // namespace ParameterRead
