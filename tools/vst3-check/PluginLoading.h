#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Loading a VST3 plug-in from the path a user gives, as JUCE's VST3 host needs it. */
namespace PluginLoading
{
/** The file JUCE's VST3 host loads for `plugin`: on Linux the bundle folder itself; on Windows, where
    JUCE 7.0.5 finds a VST3 only as the module file inside the bundle, that file
    (Contents/x86_64-win/NAME.vst3) when `plugin` is the bundle folder. */
juce::File fileToLoad (const juce::File& plugin);

/** The first plug-in in `file` (see fileToLoad), created for `sampleRate` and `blockSize`; null, with
    the reason in `error`, when there is none or it cannot be created. */
std::unique_ptr<juce::AudioPluginInstance> load (juce::VST3PluginFormat& format, const juce::File& file, double sampleRate, int blockSize,
                                                 juce::String& error);
} // namespace PluginLoading
