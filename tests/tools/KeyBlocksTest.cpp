// The key file cut into a render's blocks: the key's own samples where it and the input both sound,
// silence elsewhere, whatever the block sizes, with nothing allocated per block.
#include "support/AllocationCounter.h"
#include "tools/RenderTestSupport.h"
#include "vesk-render/KeyBlocks.h"

#include <gtest/gtest.h>

namespace
{
constexpr int channels = 3;
// Passed to KeyBlocks as the longest block it will be asked for; 256 is the largest of the test's
// block sizes.
constexpr int longestBlock = 256;

/** A sample no other sample of the key has, exact in 16 bits. */
float keySample (int channel, int position) { return (float) (1 + position + 1000 * channel) / 32768.0f; }

juce::AudioBuffer<float> numberedKey (int length)
{
    juce::AudioBuffer<float> key (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            key.setSample (ch, i, keySample (ch, i));
    return key;
}
} // namespace

TEST (KeyBlocks, TheKeyWhereItAndTheInputSoundSilenceElsewhere)
{
    struct Case
    {
        const char* name;
        int keyLength;
        int inputLength;
        int bits;
    };
    const Case cases[] = {
        { "a shorter key, 16-bit", 700, 900, 16 },
        { "a longer key, float", 900, 700, 32 },
        { "a key as long as the input", 800, 800, 24 },
    };
    // Sizes of 1, 37 and 255 put block starts at uneven positions, so blocks straddle the key's or
    // the input's end; the list repeats until the loop stops.
    const int blockSizes[] = { 256, 1, 100, 37, 256, 255 };
    for (const auto& c : cases)
    {
        juce::MemoryBlock bytes;
        const auto reader = RenderTestSupport::wavReaderOf (numberedKey (c.keyLength), 48000.0, c.bits, bytes);
        ASSERT_NE (reader, nullptr) << c.name;
        KeyBlocks key (*reader, c.inputLength, longestBlock);
        // Example: a 700-sample key with a 900-sample input sounds at 0 to 699 and is silent from
        // 700 on.
        const int sounding = juce::jmin (c.keyLength, c.inputLength);

        int allocations = 0, start = 0;
        // Reading on to 1200, past the longest key and input of 900, also checks the silence after
        // both ends.
        for (size_t blockIndex = 0; start < 1200; ++blockIndex)
        {
            const int numSamples = blockSizes[blockIndex % std::size (blockSizes)];
            {
                // Counts only the allocations made inside read, not the checks that follow.
                const AllocationScope scope;
                ASSERT_TRUE (key.read (start, numSamples)) << c.name;
                allocations += scope.allocations();
            }
            ASSERT_EQ (key.block().getNumChannels(), channels);
            ASSERT_EQ (key.block().getNumSamples(), numSamples);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < numSamples; ++i)
                {
                    const int position = start + i;
                    const float expected = position < sounding ? keySample (ch, position) : 0.0f;
                    // Each key sample is an integer over 32768, so even the 16-bit case must come
                    // back unchanged.
                    ASSERT_FLOAT_EQ (key.block().getSample (ch, i), expected) << c.name << ", sample " << position << ", channel " << ch;
                }
            start += numSamples;
        }
        // Without an allocation counter only the samples are checked.
        if (AllocationScope::isAvailable())
            EXPECT_EQ (allocations, 0) << c.name;
    }
}
