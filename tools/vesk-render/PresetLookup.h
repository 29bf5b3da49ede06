#pragma once

#include <juce_core/juce_core.h>

/** The presets as the command line names them: the factory presets by name or index, the user's
    own presets (UserPresetStore) by name. */
namespace PresetLookup
{
/** The preset names in index order. */
juce::StringArray names();

/** The index of the preset that `text` names (ignoring case) or numbers; -1 when none. */
int find (const juce::String& text);

/** One line per factory preset (its index and its name), then the user's presets, if any. */
juce::String listing();
} // namespace PresetLookup
