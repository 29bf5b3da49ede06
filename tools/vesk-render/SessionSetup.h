#pragma once

#include "vesk-render/RenderOptions.h"
#include "vesk-render/RenderSession.h"

/** Brings a render session into the settings a command line asks for. */
namespace SessionSetup
{
/** Applies, in this order: the saved state, the preset (factory or the user's own), then the --set and --latency
    assignments in command-line order. The drawn curves a state or preset carries stay in force
    until their template parameter changes, so a later --set of "rsPreset" or "vsPreset" picks that
    template's formula instead. Returns why something could not be applied (an unreadable state, an
    unknown preset or parameter, a bad value), empty on success. */
juce::String configure (RenderSession& session, const RenderOptions& options);
} // namespace SessionSetup
