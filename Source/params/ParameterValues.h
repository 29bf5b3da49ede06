#pragma once

#include "dsp/ParameterSnapshot.h"
#include "params/ParameterList.h"

#include <cmath>

/** One parameter's raw value as the parameter tree holds it, and the value read in its place when that
    is not a finite number: JUCE's parameters keep a NaN a host sets, their range limits pass it through. */
struct RawParameterValue
{
    const std::atomic<float>* raw = nullptr;
    float fallback = 0.0f;

    /** The raw value, or the fallback while the tree holds NaN or an infinity. */
    float read() const noexcept
    {
        const float value = raw->load (std::memory_order_relaxed);
        return std::isfinite (value) ? value : fallback;
    }
};

/** A parameter's default in its own units, as a host and a restored state see it. */
inline float parameterDefault (const juce::RangedAudioParameter& parameter) { return parameter.convertFrom0to1 (parameter.getDefaultValue()); }

/** The raw value of every declared parameter, bound once, so the audio thread reads a declaration's
    value through a fixed place and never searches by name. */
class ParameterValues
{
public:
    explicit ParameterValues (const juce::AudioProcessorValueTreeState& tree);

    /** The value in the parameter's own units (its default while the tree holds no finite number). */
    template <const auto& definition>
    float value() const noexcept
    {
        constexpr auto position = parameterPosition<definition>();
        return values[position].read();
    }

    /** Every parameter's value into the block's snapshot, in one pass. */
    void fill (ParameterSnapshot& snapshot) const noexcept
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            snapshot[i] = values[i].read();
    }

    template <const BoolSpec& definition>
    bool isOn() const noexcept
    {
        return BoolSpec::isOn (value<definition>());
    }

    /** The entry a choice parameter picks. */
    template <const ChoiceSpec& definition>
    int index() const noexcept
    {
        return definition.index (value<definition>());
    }

private:
    std::array<RawParameterValue, allParameters.size()> values;
};
