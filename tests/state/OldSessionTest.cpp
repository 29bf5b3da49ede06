// Sessions saved by Vesk 1.30.0 must come back as they were saved. Each committed state file has a
// companion listing what it restores: every parameter at its host index, with its value, the 0..1
// position hosts automate, and its text, then both curves. A renamed ID, a parameter moved to another
// index, a reordered choice or a changed range or skew shows up as a mismatch here.
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
const juce::File sessionsDir = juce::File (VESK_TEST_DATA_DIR).getChildFile ("sessions");

// What a new instance starts with (no state file: the defaults new sessions are saved with); the
// eight factory presets as applied; one state with drawn curves and every parameter off its default;
// and eight sweeps that between them put every choice on each of its entries and every range at
// several positions.
const char* const sessionNames[] = {
    "new-instance",
    "preset-init",        "preset-kick-pumper", "preset-trap-snare-bloom", "preset-ambient-wash",
    "preset-reverse-crash", "preset-drum-bus-movement", "preset-vocal-ghost", "preset-aggressive-beat",
    "every-parameter-moved",
    "sweep-1", "sweep-2", "sweep-3", "sweep-4", "sweep-5", "sweep-6", "sweep-7", "sweep-8",
};

struct ExpectedParameter
{
    juce::String id;
    float value;
    float position;
    juce::String text;
};

struct ExpectedSession
{
    std::vector<ExpectedParameter> parameters;
    std::vector<std::pair<float, float>> swellPoints, shapePoints;
};

std::vector<std::pair<float, float>> parsePoints (const juce::String& text)
{
    std::vector<std::pair<float, float>> points;
    for (const auto& piece : juce::StringArray::fromTokens (text, ";", ""))
        points.emplace_back (piece.upToFirstOccurrenceOf (",", false, false).getFloatValue(),
                             piece.fromFirstOccurrenceOf (",", false, false).getFloatValue());
    return points;
}

ExpectedSession readExpected (const juce::File& file)
{
    ExpectedSession expected;
    for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
    {
        if (line.isEmpty() || line.startsWith ("#"))
            continue;
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        if (fields[0] == "rsPoints")
            expected.swellPoints = parsePoints (fields[1]);
        else if (fields[0] == "vsPoints")
            expected.shapePoints = parsePoints (fields[1]);
        else
            expected.parameters.push_back ({ fields[0], fields[1].getFloatValue(), fields[2].getFloatValue(), fields[3] });
    }
    return expected;
}

std::vector<std::pair<float, float>> pointPairs (const CurvePoints& points)
{
    std::vector<std::pair<float, float>> pairs;
    for (const auto& point : points)
        pairs.emplace_back (point.x, point.y);
    return pairs;
}

/** A fatal failure ends the check of this one session; the others are still checked. */
void checkSession (const char* name)
{
    const auto expected = readExpected (sessionsDir.getChildFile (juce::String (name) + ".expected"));
    ASSERT_EQ (expected.parameters.size(), 31u);

    VeskAudioProcessor processor;
    if (const auto stateFile = sessionsDir.getChildFile (juce::String (name) + ".state"); stateFile.existsAsFile())
    {
        juce::MemoryBlock saved;
        ASSERT_TRUE (stateFile.loadFileAsData (saved));
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
    }

    // Hosts address parameters by index as well as by ID: each keeps its place.
    const auto& parameters = processor.getParameters();
    ASSERT_GE (parameters.size(), (int) expected.parameters.size());
    for (size_t index = 0; index < expected.parameters.size(); ++index)
    {
        const auto& want = expected.parameters[index];
        SCOPED_TRACE (want.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) index]);
        ASSERT_NE (parameter, nullptr);
        ASSERT_EQ (parameter->getParameterID(), want.id);
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (want.id)->load(), want.value);
        EXPECT_NEAR (parameter->getValue(), want.position, 1.0e-6f);
        EXPECT_EQ (parameter->getCurrentValueAsText(), want.text);
    }

    EXPECT_EQ (pointPairs (processor.curves().copy (CurveKind::swell)), expected.swellPoints);
    EXPECT_EQ (pointPairs (processor.curves().copy (CurveKind::shape)), expected.shapePoints);
}
} // namespace

TEST (OldSessions, RestoreWhatTheyWereSavedWith)
{
    for (const auto* name : sessionNames)
    {
        SCOPED_TRACE (name);
        checkSession (name);
    }
}
