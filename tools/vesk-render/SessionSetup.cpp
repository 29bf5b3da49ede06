/*
 * Applies a command line's state file, preset and parameter assignments to a render session, in
 * that order. Each step returns an error text, and the first non-empty one stops configure. Any
 * earlier steps remain applied to the session.
 */
#include "vesk-render/SessionSetup.h"

#include "vesk-render/ParameterText.h"
#include "vesk-render/PresetLookup.h"
#include "vesk-render/StateFile.h"

#include "state/UserPresetStore.h"

namespace
{
juce::String applyState (RenderSession& session, const juce::File& file)
{
    juce::MemoryBlock block;
    // The file is checked to be a Vesk state before any of it reaches the session, so a rejected
    // file changes nothing.
    if (const auto problem = StateFile::load (file, block); problem.isNotEmpty())
        return "state file " + file.getFullPathName() + ": " + problem;
    session.restoreState (block.getData(), (int) block.getSize());
    return {};
}

juce::String applyPreset (RenderSession& session, const juce::String& preset)
{
    // Text PresetLookup resolves to a factory index is taken as a factory preset before any user
    // preset is looked for.
    if (const int index = PresetLookup::find (preset); index >= 0)
    {
        session.applyFactoryPreset (index);
        return {};
    }

    const UserPresetStore store;
    const auto userPreset = PresetLookup::userPresetName (preset);
    // A user preset with no file is reported together with the full preset listing, so the user
    // sees the valid names at once.
    if (store.fileFor (userPreset) == juce::File())
        return "unknown preset \"" + preset + "\"; the presets are:\n" + PresetLookup::listing().trimEnd();

    juce::MemoryBlock state;
    if (const auto loaded = store.load (userPreset, state); loaded.failed())
        return loaded.getErrorMessage();
    session.restoreState (state.getData(), (int) state.getSize());
    return {};
}

juce::String applySetting (RenderSession& session, const RenderOptions::Setting& setting)
{
    const auto position = ParameterStore::find (setting.parameterID);
    if (! position)
        return "unknown parameter \"" + setting.parameterID + "\" (--list-params shows them all)";

    const auto parsed = ParameterText::parse (*position, setting.value);
    if (parsed.error.isNotEmpty())
        return juce::String (allParameters[*position].id()) + ": " + parsed.error;
    session.parameters.setNormalised (*position, parsed.normalised);
    return {};
}
} // namespace

namespace SessionSetup
{
// Assignments run after the preset, so a --set overrides the preset's value for that parameter;
// the first failing assignment stops the rest.
juce::String configure (RenderSession& session, const RenderOptions& options)
{
    if (options.stateFile != juce::File())
        if (auto error = applyState (session, options.stateFile); error.isNotEmpty())
            return error;

    if (options.preset.isNotEmpty())
        if (auto error = applyPreset (session, options.preset); error.isNotEmpty())
            return error;

    for (const auto& setting : options.settings)
        if (auto error = applySetting (session, setting); error.isNotEmpty())
            return error;
    return {};
}
} // namespace SessionSetup
