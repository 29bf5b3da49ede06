/*
 * Streams the reader through the plug-in over latency + input + tail samples, feeding silence once
 * the input ends and dropping the first latency samples of output. With latency 100, input 1000,
 * tail 50 and blocks of 512, it plays 1150 samples in blocks of 512, 512 and 126, and writes 1050.
 */
#include "HostedRender.h"

namespace HostedRender
{
Report run (juce::AudioProcessor& plugin, juce::AudioFormatReader& reader, juce::AudioFormatWriter& writer, int blockSize, int latency,
            juce::int64 tail)
{
    Report report;
    const int channels = (int) reader.numChannels;
    const juce::int64 inputLength = reader.lengthInSamples;
    const juce::int64 streamLength = latency + inputLength + tail;

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    for (juce::int64 position = 0; position < streamLength; position += block.getNumSamples())
    {
        const int numSamples = (int) juce::jmin ((juce::int64) blockSize, streamLength - position);
        block.setSize (channels, numSamples, false, false, true);
        block.clear();

        // Input samples in this block, clamped to 0..numSamples: 0 from the block at position 1024
        // onward in the example, so the cleared block plays as silence.
        const int fromInput = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, inputLength - position);
        if (fromInput > 0 && ! reader.read (&block, 0, fromInput, position, true, true))
        {
            report.error = "reading the input failed part-way";
            return report;
        }

        midi.clear();
        plugin.processBlock (block, midi);

        // Samples still inside the latency: 100 in the first block, then 0, so that block writes
        // 412.
        const int firstKept = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, latency - position);
        const int kept = numSamples - firstKept;
        if (kept > 0 && ! writer.writeFromAudioSampleBuffer (block, firstKept, kept))
        {
            report.error = "writing the output failed";
            return report;
        }
        report.samplesWritten += kept;
    }
    return report;
}
} // namespace HostedRender
