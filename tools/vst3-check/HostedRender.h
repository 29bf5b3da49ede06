#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

/** Streams an audio file through a hosted plug-in into a writer, the way vesk-render streams one
    through Vesk's engine: block by block over the input, the plug-in's latency and its tail, the
    latency's worth of output dropped so that the output lines up with the input. */
namespace HostedRender
{
struct Report
{
    juce::int64 samplesWritten = 0;
    juce::String error; // empty when the whole stream was read, played and written
};

/** Plays `reader` through `plugin`, which must be prepared for the reader's rate and `blockSize` with
    as many input and output channels as the reader has; `latency` and `tail` in samples. */
Report run (juce::AudioProcessor& plugin, juce::AudioFormatReader& reader, juce::AudioFormatWriter& writer, int blockSize, int latency,
            juce::int64 tail);
} // namespace HostedRender
