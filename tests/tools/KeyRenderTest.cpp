// vesk-render with a key (sidechain) file: with "Key Input" the hits come from the key, sample for
// sample along the input, whatever the key's length, channel count or the block size.
#include "tools/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace RenderTestSupport;

namespace
{
constexpr double rate = 48000.0;
constexpr int inputLength = 3 * 48000;
constexpr int allowedShift = 4; // samples between a click and its row in the hit report

/** Silence with a click of 0.9 at each position, in every channel. */
juce::AudioBuffer<float> clicksAt (int channels, int length, const std::vector<int>& positions)
{
    juce::AudioBuffer<float> audio (channels, length);
    audio.clear();
    for (int ch = 0; ch < channels; ++ch)
        for (const int position : positions)
            audio.setSample (ch, position, 0.9f);
    return audio;
}

/** A steady 200 Hz tone at 0.5 in both channels: loud, but never a hit. */
juce::AudioBuffer<float> steadyTone()
{
    juce::AudioBuffer<float> audio (2, inputLength);
    for (int i = 0; i < inputLength; ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 200.0 * i / rate));
    return audio;
}

void expectHitsNear (const std::vector<int>& found, const std::vector<int>& expected, const juce::String& description)
{
    ASSERT_EQ (found.size(), expected.size()) << description << ": " << juce::String (found.size()) << " hits, the first at "
                                              << (found.empty() ? -1 : found.front());
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR (found[i], expected[i], allowedShift) << description << ", hit " << i;
}

class KeyRender : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (writeAudio (scratch.file ("tone.wav"), steadyTone(), rate)); }

    /** Renders `input` to `output` and hits.csv with the options; expects success. */
    CommandResult render (const juce::String& input, const juce::StringArray& options, const juce::String& output = "out.wav")
    {
        juce::StringArray arguments { input, output, "--onsets", "hits.csv", "--seed", "3", "--bits", "32f", "--quiet" };
        arguments.addArray (options);
        const auto result = runVeskRender (arguments, scratch.folder());
        EXPECT_EQ (result.exitCode, 0) << arguments.joinIntoString (" ") << "\n" << result.err;
        return result;
    }

    std::vector<int> hits() const { return reportedHits (scratch.file ("hits.csv"), rate); }

    ScratchFolder scratch;
};
} // namespace

TEST_F (KeyRender, KeyClicksAreHitsAtTheirTimesAndRendersMatchAtEveryBlockSize)
{
    // The last click is the input's last sample: the key sounds up to the input's end.
    const std::vector<int> clicks { 24000, 60000, 100000, inputLength - 1 };
    ASSERT_TRUE (writeAudio (scratch.file ("key.wav"), clicksAt (2, inputLength, clicks), rate));

    juce::MemoryBlock referenceAudio, referenceReport;
    for (const auto* block : { "512", "1", "64", "333", "4096" })
    {
        render ("tone.wav", { "--key", "key.wav", "--set", "triggerSource=Key Input", "--block", block });
        expectHitsNear (hits(), clicks, juce::String ("block ") + block);

        const auto audio = bytesOf (scratch.file ("out.wav")), report = bytesOf (scratch.file ("hits.csv"));
        if (referenceAudio.isEmpty())
        {
            referenceAudio = audio;
            referenceReport = report;
        }
        EXPECT_TRUE (audio == referenceAudio) << "block " << block << " sounds other than block 512";
        EXPECT_TRUE (report == referenceReport) << "block " << block << " reports other hits than block 512";
    }
}

// A shorter key is silent after its end, a longer one from the input's end on, tail included; a click on
// the last sample a key sounds would repeat in every later block if an old block were handed on.
TEST_F (KeyRender, KeysOfAnyLengthAndChannelCount)
{
    struct Case
    {
        const char* name;
        int channels;
        int length;
        std::vector<int> clicks;
        std::vector<int> expectedHits;
    };
    const Case cases[] = {
        { "a shorter mono key", 1, 72000, { 24000, 71999 }, { 24000, 71999 } },
        { "a longer key of three channels", 3, 6 * 48000, { 24000, inputLength - 1, inputLength + 24000, 250000 },
          { 24000, inputLength - 1 } },
        { "a key of six channels", 6, inputLength, { 30000, 90000 }, { 30000, 90000 } },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (writeAudio (scratch.file ("key.wav"), clicksAt (c.channels, c.length, c.clicks), rate)) << c.name;
        render ("tone.wav", { "--key", "key.wav", "--set", "triggerSource=Key Input" });
        expectHitsNear (hits(), c.expectedHits, c.name);
    }
}

TEST_F (KeyRender, ASilentKeyHearsNoneOfTheInputsOwnClicks)
{
    ASSERT_TRUE (writeAudio (scratch.file ("clicks.wav"), clicksAt (2, inputLength, { 24000, 60000, 100000 }), rate));
    ASSERT_TRUE (writeAudio (scratch.file ("silence.wav"), clicksAt (1, inputLength, {}), rate));
    render ("clicks.wav", { "--key", "silence.wav", "--set", "triggerSource=Key Input" });
    EXPECT_TRUE (hits().empty()) << "the first hit at " << hits().front();
}

// Without "Key Input" the key plays no part: the same bytes as without it, and a warning says so.
TEST_F (KeyRender, AKeyNotListenedToChangesNothingButWarns)
{
    ASSERT_TRUE (writeAudio (scratch.file ("clicks.wav"), clicksAt (2, inputLength, { 24000, 60000, 100000 }), rate));
    ASSERT_TRUE (writeAudio (scratch.file ("key.wav"), clicksAt (1, inputLength, { 40000, 80000 }), rate));

    const auto unkeyed = render ("clicks.wav", {}, "unkeyed.wav");
    const auto unkeyedReport = bytesOf (scratch.file ("hits.csv"));
    EXPECT_EQ (unkeyed.err, "");
    expectHitsNear (hits(), { 24000, 60000, 100000 }, "without a key");

    const auto keyed = render ("clicks.wav", { "--key", "key.wav" }, "keyed.wav");
    EXPECT_TRUE (bytesOf (scratch.file ("keyed.wav")) == bytesOf (scratch.file ("unkeyed.wav")));
    EXPECT_TRUE (bytesOf (scratch.file ("hits.csv")) == unkeyedReport);
    EXPECT_EQ (keyed.err, "vesk-render: warning: the key was not listened to; --set \"triggerSource=Key Input\" takes the hits from it\n");
}
