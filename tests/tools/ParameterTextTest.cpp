/*
 * Checks how ParameterText turns command-line text into parameter values and back. Each case goes
 * through setFromText, which follows the renderer's steps: find the parameter by its exact id,
 * parse the text, and set the normalised value only when parsing gave no error. Accepted texts are
 * checked by the raw value they leave in a fresh ParameterStore, in the parameter's own units.
 * Refused texts are checked by a fragment of their error and by the raw value staying as it was.
 * The listing test reads each column of the printed table at the offset of its heading.
 */
#include "vesk-render/ParameterText.h"

#include <gtest/gtest.h>

namespace
{
/** Parses `text` for `id` and, when it was understood, sets the parameter as the renderer does. */
ParameterText::ParsedValue setFromText (ParameterStore& parameters, const char* id, const juce::String& text)
{
    // A missing id fails the test here and comes back as a "no parameter" error, so a misspelt id
    // in a case shows up as a failure rather than a crash.
    const auto position = ParameterStore::findExactly (id);
    EXPECT_TRUE (position.has_value()) << id;
    if (! position)
        return { 0.0f, "no parameter" };
    const auto parsed = ParameterText::parse (*position, text);
    // A refused text leaves the store untouched, which is what the refusal test checks with its
    // before value.
    if (parsed.error.isEmpty())
        parameters.setNormalised (*position, parsed.normalised);
    return parsed;
}

// The lookup is dereferenced without a check, so this is only used with ids that exist.
float rawValue (const ParameterStore& parameters, const char* id) { return parameters.value (*ParameterStore::findExactly (id)); }
} // namespace

TEST (ParameterText, AcceptedTextsReachTheParameterInItsOwnUnits)
{
    struct Case
    {
        const char* id;
        const char* text;
        float expectedRaw;
    };
    // Numbers may carry spaces, a sign or an exponent, and are snapped to the parameter's step:
    // "333.3" becomes 333 on the 1 ms grid. Choices match by index, by exact name or by a unique
    // prefix, ignoring case: "Octave" wins over "Octave Down" and "Octave Stack", while "octave d"
    // fits only index 2.
    const Case cases[] = {
        { "threshold", "-36.5", -36.5f },
        { "threshold", " +0 ", 0.0f },
        { "threshold", "-60", -60.0f },
        { "rsLength", "1400", 1400.0f },
        { "rsLength", "333.3", 333.0f }, // snapped to the 1 ms step
        { "minInterval", "100", 100.0f },
        { "hiHz", "1.2e4", 12000.0f },
        { "outputGain", "-24", -24.0f },
        { "rsHarmony", "Played (MIDI)", 8.0f },
        { "rsHarmony", "played (midi)", 8.0f },
        { "rsHarmony", "Octave", 1.0f }, // an exact name wins over the longer names it begins
        { "rsHarmony", "octave d", 2.0f },
        { "rsHarmony", "3", 3.0f },
        { "rsMode", "spectral", 1.0f },
        { "latencyMode", "Low", 0.0f },
        { "latencyMode", "Medium (600 ms)", 1.0f },
        { "vsPreset", "Reverse Saw", 6.0f },
        { "rsEnable", "off", 0.0f },
        { "rsEnable", "TRUE", 1.0f },
        { "rsEnable", "0", 0.0f },
        { "bypass", "on", 1.0f },
        { "bypass", "1", 1.0f },
        { "vsEnable", "false", 0.0f },
    };
    for (const auto& c : cases)
    {
        // A fresh store for each case, so no case sees another's value.
        ParameterStore parameters;
        const auto parsed = setFromText (parameters, c.id, c.text);
        // ASSERT stops at the first refused text, because its raw value would say nothing.
        ASSERT_TRUE (parsed.error.isEmpty()) << c.id << "=" << c.text << ": " << parsed.error;
        EXPECT_NEAR (rawValue (parameters, c.id), c.expectedRaw, 0.001f) << c.id << "=" << c.text;
    }
}

TEST (ParameterText, RefusedTextsSayWhatWasExpected)
{
    struct Case
    {
        const char* id;
        const char* text;
        const char* expectedError;
    };
    // Each expected error only has to appear somewhere in the message. For example, "Oct" begins
    // three names, so it is refused as ambiguous rather than taken as the first match.
    const Case cases[] = {
        { "rsLength", "5000", "5000 is out of range (the range is 100 .. 1400)" },
        { "rsLength", "99.9", "out of range (the range is 100 .. 1400)" },
        { "threshold", "0.05", "out of range (the range is -60.0 .. 0.0)" },
        { "rsMix", "1.5", "out of range (the range is 0.000 .. 1.000)" },
        { "rsMix", "half", "\"half\" is not a number (the range is 0.000 .. 1.000)" },
        { "rsMix", "0,5", "is not a number" },
        { "rsMix", "", "is not a number" },
        { "rsMix", "nan", "is not a number" },
        { "rsMix", "inf", "is not a number" },
        { "rsMix", "0.5dB", "is not a number" },
        { "rsHarmony", "9", "9 is out of range (expected an index 0 .. 8 or one of: Unison, Octave" },
        { "rsHarmony", "-1", "out of range" },
        { "rsHarmony", "1.5", "is not a choice (expected an index 0 .. 8" },
        { "rsHarmony", "Ninth", "\"Ninth\" is not a choice" },
        { "rsHarmony", "Oct", "\"Oct\" fits several choices: Octave, Octave Down, Octave Stack" },
        { "rsDirection", "", "is not a choice" },
        { "rsEnable", "yes", "\"yes\" is not a switch value (expected on, off, true, false, 1 or 0)" },
        { "rsEnable", "2", "is not a switch value" },
    };
    for (const auto& c : cases)
    {
        ParameterStore parameters;
        // Read before parsing, to prove that a refusal leaves the parameter unchanged.
        const float before = rawValue (parameters, c.id);
        const auto parsed = setFromText (parameters, c.id, c.text);
        EXPECT_TRUE (parsed.error.contains (c.expectedError)) << c.id << "=" << c.text << " gave: " << parsed.error;
        EXPECT_EQ (rawValue (parameters, c.id), before) << c.id << "=" << c.text;
    }
}

TEST (ParameterText, ListingHasOneAlignedLinePerParameterWithCurrentValues)
{
    ParameterStore parameters;
    setFromText (parameters, "rsHarmony", "Played (MIDI)");
    setFromText (parameters, "rsLength", "800");

    juce::StringArray lines;
    // trimEnd drops the trailing newline, which would otherwise add an empty line and break the
    // count of one header plus one row per parameter.
    lines.addLines (ParameterText::listing (parameters).trimEnd());
    ASSERT_EQ (lines.size(), (int) allParameters.size() + 1);

    const auto& header = lines[0];
    for (const auto* column : { "ID", "NAME", "TYPE", "RANGE", "DEFAULT", "VALUE", "CHOICES" })
        EXPECT_TRUE (header.contains (column)) << column;
    // Rows follow the order of allParameters, and each begins with its id followed by a space.
    for (size_t i = 0; i < allParameters.size(); ++i)
        EXPECT_TRUE (lines[(int) i + 1].startsWith (juce::String (allParameters[i].id()) + " ")) << lines[(int) i + 1];

    // Each field starts under its heading.
    const auto field = [&header, &lines] (const char* id, const char* column)
    {
        // A field is read from the row whose first word is the id. It starts at the heading's
        // column offset and ends at the first double space, so this holds only if the columns are
        // padded with at least two spaces.
        for (const auto& line : lines)
            if (line.upToFirstOccurrenceOf (" ", false, false) == id)
                return line.substring (header.indexOf (column)).upToFirstOccurrenceOf ("  ", false, false);
        return juce::String();
    };
    EXPECT_EQ (field ("rsLength", "NAME"), "RS Length");
    EXPECT_EQ (field ("rsLength", "TYPE"), "float");
    EXPECT_EQ (field ("rsLength", "RANGE"), "100 .. 1400");
    EXPECT_EQ (field ("rsLength", "DEFAULT"), "500");
    // Setting rsLength to 800 earlier makes VALUE differ from DEFAULT (500), so the listing must
    // show the current value and not the default.
    EXPECT_EQ (field ("rsLength", "VALUE"), "800");
    EXPECT_EQ (field ("rsHarmony", "TYPE"), "choice");
    EXPECT_EQ (field ("rsHarmony", "RANGE"), "0 .. 8");
    EXPECT_EQ (field ("rsHarmony", "DEFAULT"), "Unison");
    // A choice shows its name, not its index 8.
    EXPECT_EQ (field ("rsHarmony", "VALUE"), "Played (MIDI)");
    EXPECT_EQ (field ("rsHarmony", "CHOICES"), "Unison, Octave, Octave Down, Fifth, Power, Major, Minor, Octave Stack, Played (MIDI)");
    EXPECT_EQ (field ("bypass", "TYPE"), "bool");
    EXPECT_EQ (field ("bypass", "DEFAULT"), "Off");
    EXPECT_EQ (field ("threshold", "RANGE"), "-60.0 .. 0.0");
    EXPECT_EQ (field ("latencyMode", "DEFAULT"), "High (1.5 s)");
}
