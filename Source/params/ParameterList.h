#pragma once

#include "dsp/ShapeParameters.h"
#include "dsp/SwellParameters.h"
#include "dsp/TriggerParameters.h"
#include "params/ProcessorParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Every host parameter in the order hosts index them: the trigger's, the swell's, the volume
    shape's, then the processor's own. Saved states find parameters by ID, hosts by this order. */
inline constexpr auto allParameters = joinDeclarations (TriggerParameters::all, SwellParameters::all, ShapeParameters::all, ProcessorParameters::all);
static_assert (idsAreUnique (allParameters), "saved states and presets find parameters by ID");

/** The place of a declaration in allParameters; a declaration missing from it does not compile. */
template <const auto& definition>
constexpr std::size_t parameterPosition()
{
    for (std::size_t i = 0; i < allParameters.size(); ++i)
        if (allParameters[i].declares (definition))
            return i;
    throw "declared but not in allParameters";
}

/** The host parameters built from allParameters. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
