/*
 * Serves the key file block by block into one buffer sized once, silent wherever the key or the
 * input has ended.
 */
#include "vesk-render/KeyBlocks.h"

KeyBlocks::KeyBlocks (juce::AudioFormatReader& keyReader, juce::int64 inputLength, int longestBlock)
    : reader (keyReader)
    , soundingLength (juce::jmin (keyReader.lengthInSamples, inputLength))
    , keyBlock ((int) keyReader.numChannels, longestBlock)
{
}

bool KeyBlocks::read (juce::int64 blockStart, int numSamples)
{
    keyBlock.setSize (keyBlock.getNumChannels(), numSamples, false, false, true);
    keyBlock.clear();
    // With soundingLength 1000, blockStart 900 and a 512-sample block, 100 key samples are read
    // and the rest stays silent; past the end none are read.
    const int fromKey = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, soundingLength - blockStart);
    // Through the channel pointers, as the buffer overload allocates them for more than 64 channels.
    return fromKey == 0 || reader.read (keyBlock.getArrayOfWritePointers(), keyBlock.getNumChannels(), blockStart, fromKey);
}
