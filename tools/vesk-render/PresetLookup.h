#pragma once

#include <juce_core/juce_core.h>

/** The factory presets as the command line names them. */
namespace PresetLookup
{
/** The preset names in index order. */
juce::StringArray names();

/** The index of the preset that `text` names (ignoring case) or numbers; -1 when none. */
int find (const juce::String& text);

/** One line per preset: its index and its name. */
juce::String listing();
} // namespace PresetLookup
