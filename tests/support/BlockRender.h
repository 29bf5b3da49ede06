#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

/** Channel-major audio, as the harnesses take and give it. */
using ChannelSignal = std::vector<std::vector<float>>;

/** What a harness adds to a block's MIDI before it plays, given the block's first sample. */
using MidiForBlock = std::function<void (juce::MidiBuffer&, int blockStart)>;

/** Plays `input` through `process` in blocks of `block` samples and `numChannels` channels (channel i
    reads input channel i, or the last one there is); returns the output, same length. */
inline ChannelSignal renderInBlocks (const ChannelSignal& input, int numChannels, int block, const MidiForBlock& midiForBlock,
                                     const std::function<void (juce::AudioBuffer<float>&, juce::MidiBuffer&)>& process)
{
    const int length = input.empty() ? 0 : (int) input[0].size();
    ChannelSignal output ((size_t) numChannels, std::vector<float> ((size_t) length));
    juce::AudioBuffer<float> buffer (numChannels, block);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += block)
    {
        const int n = juce::jmin (block, length - start);
        buffer.setSize (numChannels, n, false, false, true);
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.copyFrom (ch, 0, input[(size_t) juce::jmin (ch, (int) input.size() - 1)].data() + start, n);
        midi.clear();
        if (midiForBlock)
            midiForBlock (midi, start);
        process (buffer, midi);
        for (int ch = 0; ch < numChannels; ++ch)
            std::copy (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n, output[(size_t) ch].begin() + start);
    }
    return output;
}
