#pragma once

#include "dsp/ParameterOrder.h"
#include "state/FactoryPresets.h"

#include <array>
#include <cstddef>

/** What applying a factory preset does to each parameter, decided once per parameter, and the writes
    that follow from it. Needs neither JUCE's parameter state nor a processor, so a program with a value
    store of its own can apply a preset too. */
namespace FactoryPresetWrites
{
enum class Action
{
    setFromPreset,  ///< the preset's own value
    resetToDefault, ///< the same for every preset: the declared default
    leaveAlone      ///< as the user set it
};

/** One parameter's decision; `presetValue` gives the preset's value, in the parameter's own units, of
    a parameter set from the preset. */
struct Rule
{
    ParameterDeclaration parameter;
    Action action;
    float (*presetValue) (const VeskFactoryPreset&) = nullptr;
};

/** A preset field as a parameter value: a switch as 0 or 1, a choice as its index. */
template <auto field>
float presetField (const VeskFactoryPreset& preset)
{
    return static_cast<float> (preset.*field);
}

template <auto field>
constexpr Rule fromPreset (const ParameterDeclaration& parameter)
{
    return { parameter, Action::setFromPreset, &presetField<field> };
}

constexpr Rule resetToDefault (const ParameterDeclaration& parameter) { return { parameter, Action::resetToDefault }; }

constexpr Rule leftAlone (const ParameterDeclaration& parameter) { return { parameter, Action::leaveAlone }; }

/** Every parameter's decision. The parameters a preset writes are listed in the order the host sees
    the changes in (hosts record the gestures in that order). */
inline constexpr Rule rules[] = {
    fromPreset<&VeskFactoryPreset::threshold> (TriggerParameters::threshold),
    fromPreset<&VeskFactoryPreset::sensitivity> (TriggerParameters::sensitivity),
    fromPreset<&VeskFactoryPreset::minInterval> (TriggerParameters::minInterval),
    fromPreset<&VeskFactoryPreset::loHz> (TriggerParameters::loHz),
    fromPreset<&VeskFactoryPreset::hiHz> (TriggerParameters::hiHz),
    fromPreset<&VeskFactoryPreset::dynamics> (TriggerParameters::dynamics),
    // The same for every preset: both modules on the whole band, a hard knee, a plain swell (reverb
    // engine, no colour, unison, before the hit, no pitch shift).
    resetToDefault (SwellParameters::loHz),
    resetToDefault (SwellParameters::hiHz),
    resetToDefault (ShapeParameters::loHz),
    resetToDefault (ShapeParameters::hiHz),
    resetToDefault (TriggerParameters::knee),
    resetToDefault (SwellParameters::mode),
    resetToDefault (SwellParameters::colour),
    resetToDefault (SwellParameters::harmony),
    resetToDefault (SwellParameters::direction),
    resetToDefault (SwellParameters::pitch),
    fromPreset<&VeskFactoryPreset::rsEnable> (SwellParameters::enable),
    fromPreset<&VeskFactoryPreset::rsPreset> (SwellParameters::templateChoice),
    fromPreset<&VeskFactoryPreset::rsLength> (SwellParameters::length),
    fromPreset<&VeskFactoryPreset::rsReverb> (SwellParameters::reverb),
    fromPreset<&VeskFactoryPreset::rsMix> (SwellParameters::mix),
    fromPreset<&VeskFactoryPreset::vsEnable> (ShapeParameters::enable),
    fromPreset<&VeskFactoryPreset::vsPreset> (ShapeParameters::templateChoice),
    fromPreset<&VeskFactoryPreset::vsLength> (ShapeParameters::length),
    fromPreset<&VeskFactoryPreset::vsIntensity> (ShapeParameters::intensity),
    fromPreset<&VeskFactoryPreset::vsMix> (ShapeParameters::mix),
    fromPreset<&VeskFactoryPreset::outputGain> (ProcessorParameters::outputGain),
    // As the user set them: the hits' probability and mutation, the bypass, and the latency (a change
    // the host must be told of).
    leftAlone (TriggerParameters::probability),
    leftAlone (TriggerParameters::mutation),
    leftAlone (ProcessorParameters::bypass),
    leftAlone (ProcessorParameters::latencyMode),
    // Where the hits come from is how the track is routed, not a sound.
    leftAlone (TriggerParameters::source),
    // Lengths in note values belong to the song: a synced length stays synced and takes the place of
    // the preset's milliseconds.
    leftAlone (SwellParameters::sync),
    leftAlone (ShapeParameters::sync),
    leftAlone (ProcessorParameters::ownTempo),
};

/** Whether the rules decide for every parameter of allParameters exactly once, and for nothing else. */
template <std::size_t count>
constexpr bool decideEveryParameterOnce (const Rule (&decisions)[count]) noexcept
{
    if (count != allParameters.size())
        return false;
    for (const auto& parameter : allParameters)
    {
        int decided = 0;
        for (const auto& rule : decisions)
            decided += sameText (rule.parameter.id(), parameter.id()) && rule.parameter.kind == parameter.kind ? 1 : 0;
        if (decided != 1)
            return false;
    }
    return true;
}
static_assert (decideEveryParameterOnce (rules), "decide in FactoryPresetWrites::rules what a factory preset does to each parameter");

/** How many parameters a preset writes: all but those left alone. */
inline constexpr std::size_t writeCount = []
{
    std::size_t count = 0;
    for (const auto& rule : rules)
        count += rule.action == Action::leaveAlone ? 0 : 1;
    return count;
}();

/** One parameter a preset sets, with its value in the parameter's own units. */
struct Write
{
    ParameterDeclaration parameter;
    float value;
};

/** The parameters `preset` sets, with their values, in the order the host sees the changes. */
std::array<Write, writeCount> writesOf (const VeskFactoryPreset& preset);
} // namespace FactoryPresetWrites
