/*
 * Resolves preset names from the command line. Factory names and indices come from
 * getVeskFactoryPresets, and user names are taken as typed with an optional prefix removed.
 * listing prints both groups.
 */
#include "vesk-render/PresetLookup.h"

#include "state/FactoryPresets.h"
#include "state/UserPresetStore.h"
#include "vesk-render/NumberText.h"

#include <cstring>

namespace
{
constexpr const char* userPrefix = "user:";
} // namespace

namespace PresetLookup
{
juce::StringArray names()
{
    juce::StringArray presetNames;
    for (const auto& preset : getVeskFactoryPresets())
        presetNames.add (preset.name);
    return presetNames;
}

int find (const juce::String& text)
{
    const auto presetNames = names();
    if (const auto index = NumberText::parseInteger (text))
        return (*index >= 0 && *index < presetNames.size()) ? (int) *index : -1;
    // Passing true makes the match ignore case; the text is trimmed but the names are not.
    return presetNames.indexOf (text.trim(), true);
}

juce::String userPresetName (const juce::String& text)
{
    const auto trimmed = text.trim();
    return trimmed.startsWithIgnoreCase (userPrefix) ? trimmed.substring ((int) std::strlen (userPrefix)) : trimmed;
}

juce::String listing()
{
    juce::String text;
    const auto presetNames = names();
    for (int index = 0; index < presetNames.size(); ++index)
        text << juce::String (index).paddedLeft (' ', 2) << "  " << presetNames[index] << "\n";

    const UserPresetStore store;
    if (const auto userNames = store.names(); ! userNames.isEmpty())
    {
        text << "\nYour presets (in " << store.folder().getFullPathName() << "), to pick as NAME or " << userPrefix << "NAME:\n";
        for (const auto& name : userNames)
            text << "    " << name << "\n";
    }
    return text;
}
} // namespace PresetLookup
