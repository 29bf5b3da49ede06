/*
 * Turns the path a user gives into the file JUCE's VST3 host opens, then creates the first plug-in
 * found there. Both failure paths return null with a reason in the error text.
 */
#include "PluginLoading.h"

namespace PluginLoading
{
juce::File fileToLoad (const juce::File& plugin)
{
#if JUCE_WINDOWS
    if (plugin.isDirectory())
    {
#if JUCE_64BIT
        const char* architecture = "x86_64-win";
#else
        const char* architecture = "x86-win";
#endif
        // The bundle's own name is reused for the module file, as in
        // Vesk.vst3/Contents/x86_64-win/Vesk.vst3.
        return plugin.getChildFile ("Contents").getChildFile (architecture).getChildFile (plugin.getFileName());
    }
#endif
    return plugin;
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::VST3PluginFormat& format, const juce::File& file, double sampleRate, int blockSize,
                                                 juce::String& error)
{
    if (! file.exists())
    {
        error = file.getFullPathName() + ": no such file or folder";
        return {};
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, file.getFullPathName());
    if (found.isEmpty())
    {
        error = "no VST3 plug-in found in " + file.getFullPathName();
        return {};
    }

    // Only the first description is used; when creation fails without a reason, one is supplied
    // below.
    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    if (instance == nullptr && error.isEmpty())
        error = "the plug-in in " + file.getFullPathName() + " could not be created";
    return instance;
}
} // namespace PluginLoading
