#pragma once

#include "PluginProcessor.h"
#include "vesk-render/RenderOptions.h"

/** Brings a processor into the settings a command line asks for. */
namespace ProcessorSetup
{
/** Applies, in this order: the saved state, the factory preset, the curves those two carry, then the
    --set and --latency assignments in command-line order. Returns why something could not be
    applied (an unreadable state, an unknown preset or parameter, a bad value), empty on success. */
juce::String configure (VeskAudioProcessor& processor, const RenderOptions& options);

/** Hands the processor's stored point lists to its modules, as an open editor would, so that a
    state's or preset's drawn curves are what the render uses. Each curve stays in force until its
    template parameter changes, so a later --set of "rsPreset" or "vsPreset" picks that template. */
void pushStoredCurves (VeskAudioProcessor& processor);
} // namespace ProcessorSetup
