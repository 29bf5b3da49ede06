#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** A key (sidechain) file cut into a render's blocks: each block holds the key's samples at the
    input's positions, with silence where the key has ended and from the input's end on (the tail).
    The block is sized once for the longest block, so reading one allocates nothing. */
class KeyBlocks
{
public:
    /** `reader` must outlive this object; the key is cut at `inputLength`. */
    KeyBlocks (juce::AudioFormatReader& reader, juce::int64 inputLength, int longestBlock);

    /** Fills block() with the key's `numSamples` from `blockStart` (at most longestBlock); returns
        false when the file could not be read. */
    bool read (juce::int64 blockStart, int numSamples);

    const juce::AudioBuffer<float>& block() const noexcept { return keyBlock; }

private:
    juce::AudioFormatReader& reader;
    juce::int64 soundingLength; // the shorter of the key and the input
    juce::AudioBuffer<float> keyBlock;
};
