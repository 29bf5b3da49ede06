#pragma once

#include "params/ParameterValues.h"
#include "state/CurveState.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The processor's saved state and factory presets, over its parameter state and its curves: what its
    getStateInformation, setStateInformation and applyFactoryPreset do. The format itself is
    StateCodec's; this adds what needs the live parameters. `values` are the raw values bound to
    `parameters`, read for the template choices that restored or applied curves are tagged with. */
namespace ProcessorState
{
/** The state block of the parameters and both curves. */
juce::MemoryBlock save (juce::AudioProcessorValueTreeState& parameters, const CurveState& curves);

/** Restores a state block. A parameter the block leaves out, or holds no readable value for, keeps its
    current value. A bare parameter tree leaves the curves and their version as they are; a block that
    is not a Vesk state changes nothing. */
void restore (juce::AudioProcessorValueTreeState& parameters, const ParameterValues& values, CurveState& curves, const void* data,
              int sizeInBytes);

/** Applies factory preset `index` as host gestures, then its curves; an index past the list changes
    nothing. */
void applyFactoryPreset (juce::AudioProcessorValueTreeState& parameters, const ParameterValues& values, CurveState& curves, int index);
} // namespace ProcessorState
