/*
 * Applies a command line's state file, preset and parameter settings to a processor, in that
 * order, so each later step overrides what earlier ones set. The first failure stops the sequence
 * and its message is returned. A preset is tried as a factory preset first and then as a user
 * preset. Both kinds of preset, like the state file, reach the processor through its own preset or
 * state entry points.
 */
#include "vesk-render/ProcessorSetup.h"

#include "vesk-render/ParameterText.h"
#include "vesk-render/PresetLookup.h"
#include "vesk-render/StateFile.h"

#include "state/UserPresetStore.h"

namespace
{
juce::String applyState (VeskAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock block;
    // If the state file fails to load, the processor is left untouched, and the message is
    // prefixed with the file's path.
    if (const auto problem = StateFile::load (file, block); problem.isNotEmpty())
        return "state file " + file.getFullPathName() + ": " + problem;
    processor.setStateInformation (block.getData(), (int) block.getSize());
    return {};
}

juce::String applyPreset (VeskAudioProcessor& processor, const juce::String& preset)
{
    // Factory lookup comes first, so a name or index that matches a factory preset never reaches
    // the user presets.
    if (const int index = PresetLookup::find (preset); index >= 0)
    {
        processor.applyFactoryPreset (index);
        return {};
    }

    const UserPresetStore store;
    const auto userPreset = PresetLookup::userPresetName (preset);
    // An empty File from fileFor marks an unknown user preset, and the error then lists every
    // preset.
    if (store.fileFor (userPreset) == juce::File())
        return "unknown preset \"" + preset + "\"; the presets are:\n" + PresetLookup::listing().trimEnd();

    juce::MemoryBlock state;
    if (const auto loaded = store.load (userPreset, state); loaded.failed())
        return loaded.getErrorMessage();
    processor.setStateInformation (state.getData(), (int) state.getSize());
    return {};
}

juce::String applySetting (VeskAudioProcessor& processor, const RenderOptions::Setting& setting)
{
    auto* parameter = ParameterText::find (processor, setting.parameterID);
    if (parameter == nullptr)
        return "unknown parameter \"" + setting.parameterID + "\" (--list-params shows them all)";

    // The text is read in the parameter's own units and normalised before it is set.
    const auto parsed = ParameterText::parse (*parameter, setting.value);
    if (parsed.error.isNotEmpty())
        return parameter->getParameterID() + ": " + parsed.error;
    parameter->setValueNotifyingHost (parsed.normalised);
    return {};
}
} // namespace

namespace ProcessorSetup
{
juce::String configure (VeskAudioProcessor& processor, const RenderOptions& options)
{
    if (options.stateFile != juce::File())
        if (auto error = applyState (processor, options.stateFile); error.isNotEmpty())
            return error;

    if (options.preset.isNotEmpty())
        if (auto error = applyPreset (processor, options.preset); error.isNotEmpty())
            return error;

    for (const auto& setting : options.settings)
        if (auto error = applySetting (processor, setting); error.isNotEmpty())
            return error;
    return {};
}
} // namespace ProcessorSetup
