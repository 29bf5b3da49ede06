#include "vesk-render/PresetLookup.h"

#include "vesk-render/NumberText.h"

namespace PresetLookup
{
juce::StringArray names()
{
    return { "Init", "Trap Snare Bloom", "Vocal Ghost", "Kick Pumper",
             "Drum Bus Movement", "Ambient Wash", "Reverse Crash", "Aggressive Beat" };
}

int find (const juce::String& text)
{
    const auto presetNames = names();
    if (const auto index = NumberText::parseInteger (text))
        return (*index >= 0 && *index < presetNames.size()) ? (int) *index : -1;
    return presetNames.indexOf (text.trim(), true);
}

juce::String listing()
{
    juce::String text;
    const auto presetNames = names();
    for (int index = 0; index < presetNames.size(); ++index)
        text << juce::String (index).paddedLeft (' ', 2) << "  " << presetNames[index] << "\n";
    return text;
}
} // namespace PresetLookup
