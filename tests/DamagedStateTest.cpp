// State blocks damaged on the way (a truncated session file, a host bug) must be refused or read
// safely; the text of the block is checked as UTF-8 before JUCE's XML parser sees it. Whatever is
// restored, the audio that follows stays finite and bounded.
#include "PluginProcessor.h"
#include "params/ParameterList.h"
#include "state/StateXml.h"
#include "state/VeskStateKeys.h"
#include "support/HeardHit.h"

#include <gtest/gtest.h>

#include <algorithm>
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

/** What the audio did after a restore. */
struct RenderCheck
{
    int nonFiniteSamples = 0;
    float peak = 0.0f;
    std::int64_t swellEvents = 0;
    std::int64_t shapeVoices = 0;
};

/** Far above anything the modules make of a full-scale click (the Volume Shape at most doubles it, the
    swell is levelled to the click's own level) and far below what a runaway filter or table gives. */
constexpr float outputBound = 16.0f;

/** Both modules switched on, then a click every quarter second for 2 s at 48 kHz: past the longest
    look-ahead (1.5 s), so the output holds swells and volume shapes, not only the delayed dry signal. */
RenderCheck renderClickTrain (VeskAudioProcessor& processor)
{
    for (const auto* id : { SwellParameters::enable.id, ShapeParameters::enable.id })
        processor.parameters.getParameter (id)->setValueNotifyingHost (1.0f);

    constexpr double rate = 48000.0;
    constexpr int block = 512;
    processor.setRandomSeed (7);
    processor.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    RenderCheck check;
    for (int start = 0; start < (int) (2.0 * rate); start += block)
    {
        buffer.clear();
        for (int i = 0; i < block; ++i)
            if ((start + i) % 12000 == 0)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, 1.0f);
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
            {
                const float sample = buffer.getSample (ch, i);
                if (! std::isfinite (sample))
                    ++check.nonFiniteSamples;
                else
                    check.peak = juce::jmax (check.peak, std::abs (sample));
            }
    }
    check.swellEvents = processor.telemetry().swellEventsBuilt.load();
    check.shapeVoices = processor.telemetry().shapeVoicesStarted.load();
    return check;
}

void expectFiniteAndBounded (const RenderCheck& check, const std::string& description)
{
    EXPECT_EQ (check.nonFiniteSamples, 0) << description;
    EXPECT_LT (check.peak, outputBound) << description;
    EXPECT_GT (check.swellEvents, 0) << description << ": no swell was rendered, so the check saw none";
    EXPECT_GT (check.shapeVoices, 0) << description << ": no volume shape was started, so the check saw none";
}

float thresholdAfterRestoring (const juce::MemoryBlock& block)
{
    VeskAudioProcessor processor;
    processor.setStateInformation (block.getData(), (int) block.getSize());
    return processor.parameters.getRawParameterValue (TriggerParameters::threshold.id)->load();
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
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (TriggerParameters::threshold.id)->load(), -24.0f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ProcessorParameters::outputGain.id)->load(), 0.0f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (TriggerParameters::knee.id)->load(), 0.5f); // the rest is restored

    expectFiniteAndBounded (renderClickTrain (processor), "NaN parameter values");
}

// Curve text that no curve can hold: NaN, infinities, numbers beyond the float range. Such points are
// skipped as they are read, so the module tables stay within their ranges, the audio stays finite (the
// Volume Shape's band filter would keep a NaN for good) and the next save writes finite text only.
TEST (DamagedState, CurvePointsThatAreNotFiniteNeverReachTheAudio)
{
    struct Case
    {
        const char* description;
        const char* rsPoints;
        const char* vsPoints;
        const char* parameters; // PARAM entries
    };
    const Case cases[] = {
        { "NaN swell level", "0,0;1,nan", "0,0.5;0.5,0;1,0.5", "" },
        { "NaN swell level, band-limited shape", "0,0;1,nan", "0,0.5;0.5,0;1,0.5", "<PARAM id=\"vsLoHz\" value=\"100\"/>" },
        { "NaN shape gain", "0,0;1,1", "0,0.5;1,nan", "" },
        { "infinite levels", "0,0;0.5,inf;1,1", "0,-inf;1,0.5", "" },
        { "beyond the float range", "0,0;1,1e39", "0,0.5;1e39,1;1,0.5", "<PARAM id=\"vsLoHz\" value=\"100\"/>" },
        { "NaN times", "nan,0;0,0;1,1", "0,0.5;nan,nan;1,0.5", "" },
    };
    for (const auto& c : cases)
    {
        const std::string text = std::string ("<VeskState><Parameters>") + c.parameters + "</Parameters><CustomCurves rsPoints=\""
                                 + c.rsPoints + "\" vsPoints=\"" + c.vsPoints + "\"/></VeskState>";
        VeskAudioProcessor processor;
        const auto block = envelope (text);
        processor.setStateInformation (block.getData(), (int) block.getSize());

        for (const auto kind : { CurveKind::swell, CurveKind::shape })
            for (const auto point : processor.curves().copy (kind))
                ASSERT_TRUE (isFinitePoint (point)) << c.description;

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        const auto xml = readStateXml (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr) << c.description;
        const auto* curves = xml->getChildByName (VeskStateKeys::kCustomCurves.toString());
        ASSERT_NE (curves, nullptr) << c.description;
        for (const auto& key : { VeskStateKeys::kRsPoints, VeskStateKeys::kVsPoints })
        {
            const auto savedText = curves->getStringAttribute (key.toString());
            EXPECT_FALSE (savedText.containsIgnoreCase ("nan") || savedText.containsIgnoreCase ("inf")) << c.description << ": " << savedText;
        }

        expectFiniteAndBounded (renderClickTrain (processor), c.description);

        // Whatever tables the modules took from the state, a hit heard through both of them is finite.
        VeskAudioProcessor listener;
        listener.setStateInformation (block.getData(), (int) block.getSize());
        listener.prepareToPlay (48000.0, 512);
        const auto heard = HeardHit::listen (listener);
        ASSERT_FALSE (heard.empty()) << c.description;
        EXPECT_TRUE (std::all_of (heard.begin(), heard.end(), [] (float x) { return std::isfinite (x); })) << c.description;
    }
}

// The oracle itself: the restored settings of a sound state, and of one with a drawn curve, give audio
// the check accepts, and a render that only ever passed the dry signal would not.
TEST (DamagedState, TheAudioCheckSeesTheModulesWork)
{
    for (const int preset : { 1, 5, 7 })
    {
        VeskAudioProcessor processor;
        processor.applyFactoryPreset (preset);
        expectFiniteAndBounded (renderClickTrain (processor), "preset " + std::to_string (preset));
    }
}
} // namespace
