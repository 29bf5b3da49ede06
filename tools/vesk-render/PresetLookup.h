#pragma once

#include <juce_core/juce_core.h>

/** The presets as the command line names them: the factory presets by name or index, the user's
    own presets (UserPresetStore) by name. A number within the factory list is always that factory
    preset, so scripts naming one keep getting it whatever presets the user saves; "user:NAME" names
    only the user's presets, so one named "3" stays reachable. */
namespace PresetLookup
{
/** The factory preset names in index order. */
juce::StringArray names();

/** The index of the factory preset that `text` names (ignoring case) or numbers; -1 when none. */
int find (const juce::String& text);

/** The name of the user's preset that `text` names: `text` itself, or what follows "user:" (any case). */
juce::String userPresetName (const juce::String& text);

/** One line per factory preset (its index and its name), then the user's presets, if any. */
juce::String listing();
} // namespace PresetLookup
