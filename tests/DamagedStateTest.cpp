// State blocks damaged on the way (a truncated session file, a host bug) must be refused or read
// safely; the text of the block is checked as UTF-8 before JUCE's XML parser sees it.
#include "PluginProcessor.h"
#include "params/ParameterIDs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** The state envelope around raw bytes of XML text. */
juce::MemoryBlock envelope (const std::string& text)
{
    juce::MemoryBlock block;
    const juce::uint32 header[] = { juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356),
                                    juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size()) };
    block.append (header, sizeof (header));
    block.append (text.data(), text.size());
    block.append ("", 1);
    return block;
}

float thresholdAfterRestoring (const juce::MemoryBlock& block)
{
    VeskAudioProcessor processor;
    processor.setStateInformation (block.getData(), (int) block.getSize());
    return processor.parameters.getRawParameterValue (ParameterIDs::threshold)->load();
}

TEST (DamagedState, TextThatIsNotUtf8ChangesNothing)
{
    const std::string cases[] = {
        // Found by fuzzing: invalid lead bytes (0xf5) made JUCE's XML parser read past the end of the
        // text. Under AddressSanitizer this case guards that.
        "<?xml" + std::string (65, '\xf5') + " 0;;1,1;\" vsPoints=\"0sion-\"1.0\" encoding=\"?UTF-8\"?> <VeskStatg><CustomCurves rsPoints=\"0,0",
        "<?xml version=\"1.0\"?><Parameters><PARAM id=\"threshold\" value=\"-30\"/></Parameters>\xf5\xf5",
        "<Parameters><PARAM id=\"threshold\" value=\"-30\" note=\"\xe2\x82\"/></Parameters>", // cut multi-byte character
        "<Parameters><PARAM id=\"threshold\" value=\"-30\"/></Parameters>\xf0\x9f",
    };
    for (const auto& text : cases)
        EXPECT_FLOAT_EQ (thresholdAfterRestoring (envelope (text)), -24.0f) << text;
}

TEST (DamagedState, ValidUtf8BeyondAsciiStillRestores)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<Parameters note=\"caf\xc3\xa9 \xf0\x9f\x8e\xb5\"><PARAM id=\"threshold\" value=\"-30\"/></Parameters>";
    EXPECT_FLOAT_EQ (thresholdAfterRestoring (envelope (text)), -30.0f);
}
TEST (DamagedState, NaNParameterValueKeepsTheCurrentValue)
{
    const std::string text = "<Parameters><PARAM id=\"threshold\" value=\"nan\"/><PARAM id=\"outputGain\" value=\"NaN\"/>"
                             "<PARAM id=\"knee\" value=\"0.5\"/></Parameters>";
    VeskAudioProcessor processor;
    const auto block = envelope (text);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParameterIDs::threshold)->load(), -24.0f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParameterIDs::outputGain)->load(), 0.0f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParameterIDs::knee)->load(), 0.5f); // the rest is restored

    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            EXPECT_TRUE (std::isfinite (buffer.getSample (ch, i)));
}
} // namespace
