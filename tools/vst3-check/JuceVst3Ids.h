#pragma once

#include <juce_core/juce_core.h>

/** How JUCE's VST3 wrapper numbers a plug-in's parameters. A VST3 host knows a parameter only by its
    number; these let it find a JUCE plug-in's parameter by the ID the plug-in declares ("rsMix"), and
    tell the plug-in's own parameters from those the wrapper adds. */
namespace JuceVst3Ids
{
/** The number of the parameter declared with `parameterID`: the ID's hash with the top bit cleared
    (JUCE_USE_STUDIO_ONE_COMPATIBLE_PARAMETERS, on by default), as the host shows it. */
inline juce::String ofParameter (const juce::String& parameterID)
{
    return juce::String ((juce::uint32) parameterID.hashCode() & 0x7fffffffu);
}

/** True for a parameter the wrapper adds to stand for a MIDI controller: VST3 has no controller
    events, so a plug-in that takes MIDI gets 16 channels x 130 controllers of them, numbered from
    0x6d636d00. `number` as the host shows it. */
inline bool isMidiControllerStandIn (const juce::String& number)
{
    constexpr juce::int64 first = 0x6d636d00;
    const auto value = number.getLargeIntValue();
    return number.containsOnly ("0123456789") && value >= first && value < first + 16 * 130;
}
} // namespace JuceVst3Ids
