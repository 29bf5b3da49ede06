#include "HostedParameters.h"

#include "JuceVst3Ids.h"
#include "vesk-render/ValueText.h"

#include <charconv>

namespace
{
// Parameters that are not HostedAudioProcessorParameter get an empty ID.
juce::String hostID (const juce::AudioProcessorParameter& parameter)
{
    const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter);
    return hosted != nullptr ? hosted->getParameterID() : juce::String();
}

/** The text the plug-in shows for each of a discrete parameter's values, in order. */
juce::StringArray valueNames (const juce::AudioProcessorParameter& parameter)
{
    // Step i is read at the normalised position i / (count - 1). For example, three steps are read
    // at 0, 0.5 and 1.
    juce::StringArray names;
    const int count = parameter.getNumSteps();
    for (int index = 0; index < count; ++index)
        names.add (parameter.getText ((float) index / (float) (count - 1), 1024));
    return names;
}

/** The shortest decimal text that reads back as exactly `number`, in any locale. */
juce::String exactText (double number)
{
    // std::to_chars writes the shortest round-trip form without using the locale.
    char text[32];
    const auto written = std::to_chars (std::begin (text), std::end (text), number);
    return juce::String (text, (size_t) (written.ptr - text));
}

HostedParameters::Value valueOfName (const juce::AudioProcessorParameter& parameter, const juce::String& name)
{
    return { parameter.getValueForText (name), {} };
}

// The range is taken from the plug-in's own texts at 0 and 1, so it is in the parameter's units.
// If either text does not read as a number, the value is refused.
HostedParameters::Value readNumber (const juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    const auto lowest = parameter.getText (0.0f, 1024);
    const auto highest = parameter.getText (1.0f, 1024);
    const auto lowestNumber = NumberText::parseNumber (lowest);
    const auto highestNumber = NumberText::parseNumber (highest);
    if (! lowestNumber || ! highestNumber)
        return { 0.0f, "the plug-in shows its range as \"" + lowest + "\" .. \"" + highest + "\", which are not numbers" };

    const auto picked = ValueText::pickNumber (text, *lowestNumber, *highestNumber, lowest + " .. " + highest);
    if (picked.error.isNotEmpty())
        return { 0.0f, picked.error };
    // The float vesk-render takes the number as, as text the plug-in cannot read as another float.
    return valueOfName (parameter, exactText ((double) (float) picked.value));
}
} // namespace

namespace HostedParameters
{
// Keeps the plug-in's parameter order.
std::vector<juce::AudioProcessorParameter*> own (const juce::AudioProcessor& plugin)
{
    std::vector<juce::AudioProcessorParameter*> parameters;
    for (auto* parameter : plugin.getParameters())
        if (! JuceVst3Ids::isMidiControllerStandIn (hostID (*parameter)))
            parameters.push_back (parameter);
    return parameters;
}

// The first parameter whose host ID equals the derived ID, compared exactly; nullptr when none
// matches.
juce::AudioProcessorParameter* find (const juce::AudioProcessor& plugin, const juce::String& parameterID)
{
    const auto wanted = JuceVst3Ids::ofParameter (parameterID);
    for (auto* parameter : plugin.getParameters())
        if (hostID (*parameter) == wanted)
            return parameter;
    return nullptr;
}

Value read (const juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    if (! parameter.isDiscrete())
        return readNumber (parameter, text);

    const auto names = valueNames (parameter);
    // Only the exact, case-sensitive pair "Off", "On" in that order counts as a switch; any other
    // two-step parameter is read as a choice.
    if (names == juce::StringArray { "Off", "On" })
    {
        const auto picked = ValueText::pickSwitch (text);
        return picked.error.isEmpty() ? valueOfName (parameter, names[picked.value ? 1 : 0]) : Value { 0.0f, picked.error };
    }
    const auto picked = ValueText::pickChoice (names, text);
    return picked.error.isEmpty() ? valueOfName (parameter, names[picked.value]) : Value { 0.0f, picked.error };
}
} // namespace HostedParameters
