#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The raw value of every parameter, looked up once so the audio thread never searches by name. */
struct ParameterValues
{
    explicit ParameterValues (const juce::AudioProcessorValueTreeState& tree);

    std::atomic<float>& threshold;
    std::atomic<float>& sensitivity;
    std::atomic<float>& minInterval;
    std::atomic<float>& knee;
    std::atomic<float>& loHz;
    std::atomic<float>& hiHz;
    std::atomic<float>& probability;
    std::atomic<float>& mutation;
    std::atomic<float>& dynamics;
    std::atomic<float>& rsEnable;
    std::atomic<float>& rsPreset;
    std::atomic<float>& rsMode;
    std::atomic<float>& rsLength;
    std::atomic<float>& rsReverb;
    std::atomic<float>& rsMix;
    std::atomic<float>& rsColor;
    std::atomic<float>& rsDirection;
    std::atomic<float>& rsPitch;
    std::atomic<float>& rsHarmony;
    std::atomic<float>& rsLoHz;
    std::atomic<float>& rsHiHz;
    std::atomic<float>& vsEnable;
    std::atomic<float>& vsPreset;
    std::atomic<float>& vsLength;
    std::atomic<float>& vsIntensity;
    std::atomic<float>& vsMix;
    std::atomic<float>& vsLoHz;
    std::atomic<float>& vsHiHz;
    std::atomic<float>& outputGain;
    std::atomic<float>& bypass;
    std::atomic<float>& latencyMode;
};

/** Reading conventions shared by every consumer of a raw parameter value. */
namespace ParameterRead
{
inline float value (const std::atomic<float>& raw) noexcept { return raw.load (std::memory_order_relaxed); }
inline bool isOn (const std::atomic<float>& raw) noexcept { return value (raw) > 0.5f; }
inline float clamped (const std::atomic<float>& raw, float low, float high) noexcept { return juce::jlimit (low, high, value (raw)); }

/** A choice is its raw value truncated to an integer and clamped to the valid indices. */
inline int choice (const std::atomic<float>& raw, int lastIndex) noexcept
{
    return juce::jlimit (0, lastIndex, static_cast<int> (value (raw)));
}
} // namespace ParameterRead
