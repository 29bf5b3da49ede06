#include "vesk-render/ParameterText.h"

#include "vesk-render/NumberText.h"

namespace
{
using ParsedValue = ParameterText::ParsedValue;

ParsedValue failure (const juce::String& message) { return { 0.0f, message }; }

juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }

/** The host text of a normalised value: as many decimals as the step has, or the choice name. */
juce::String textAt (const juce::RangedAudioParameter& parameter, float normalised) { return parameter.getText (normalised, 0); }

const juce::AudioParameterChoice* asChoice (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterChoice*> (&parameter);
}

bool isSwitch (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr;
}

juce::String typeName (const juce::RangedAudioParameter& parameter)
{
    if (asChoice (parameter) != nullptr)
        return "choice";
    return isSwitch (parameter) ? "bool" : "float";
}

juce::String rangeText (const juce::RangedAudioParameter& parameter)
{
    if (const auto* choice = asChoice (parameter))
        return "0 .. " + juce::String (choice->choices.size() - 1);
    if (isSwitch (parameter))
        return "off/on";
    return textAt (parameter, 0.0f) + " .. " + textAt (parameter, 1.0f);
}

ParsedValue parseFloat (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto& range = parameter.getNormalisableRange();
    const auto number = NumberText::parseNumber (text);
    if (! number)
        return failure (quoted (text) + " is not a number (the range is " + rangeText (parameter) + ")");
    if (*number < (double) range.start || *number > (double) range.end)
        return failure (text.trim() + " is out of range (the range is " + rangeText (parameter) + ")");
    return { parameter.convertTo0to1 ((float) *number), {} };
}

/** The choice named exactly (ignoring case), else the only one that begins with `text`; -1 when
    none. Several beginnings that fit are reported through `candidates`. */
int findChoice (const juce::StringArray& names, const juce::String& text, juce::StringArray& candidates)
{
    if (const int exact = names.indexOf (text, true); exact >= 0)
        return exact;
    for (const auto& name : names)
        if (name.startsWithIgnoreCase (text))
            candidates.add (name);
    return candidates.size() == 1 ? names.indexOf (candidates[0]) : -1;
}

ParsedValue parseChoice (const juce::AudioParameterChoice& choice, const juce::String& text)
{
    const auto& names = choice.choices;
    const auto expected = "an index 0 .. " + juce::String (names.size() - 1) + " or one of: " + names.joinIntoString (", ");
    const auto trimmed = text.trim();

    if (const auto index = NumberText::parseInteger (trimmed))
    {
        if (*index < 0 || *index >= names.size())
            return failure (trimmed + " is out of range (expected " + expected + ")");
        return { choice.convertTo0to1 ((float) *index), {} };
    }

    juce::StringArray candidates;
    const int index = trimmed.isEmpty() ? -1 : findChoice (names, trimmed, candidates);
    if (index >= 0)
        return { choice.convertTo0to1 ((float) index), {} };
    if (candidates.size() > 1)
        return failure (quoted (trimmed) + " fits several choices: " + candidates.joinIntoString (", "));
    return failure (quoted (trimmed) + " is not a choice (expected " + expected + ")");
}

ParsedValue parseSwitch (const juce::String& text)
{
    const juce::StringArray onWords { "on", "true", "1" };
    const juce::StringArray offWords { "off", "false", "0" };
    const auto word = text.trim();
    if (onWords.contains (word, true))
        return { 1.0f, {} };
    if (offWords.contains (word, true))
        return { 0.0f, {} };
    return failure (quoted (word) + " is not a switch value (expected on, off, true, false, 1 or 0)");
}

/** Lines of space-aligned columns; the last column is left ragged. */
juce::String alignColumns (const std::vector<juce::StringArray>& rows)
{
    std::vector<int> widths;
    for (const auto& row : rows)
        for (int column = 0; column < row.size(); ++column)
        {
            if ((int) widths.size() <= column)
                widths.push_back (0);
            widths[(size_t) column] = juce::jmax (widths[(size_t) column], row[column].length());
        }

    juce::String text;
    for (const auto& row : rows)
    {
        juce::String line;
        for (int column = 0; column < row.size(); ++column)
            line << (column + 1 < row.size() ? row[column].paddedRight (' ', widths[(size_t) column] + 2) : row[column]);
        text << line.trimEnd() << "\n";
    }
    return text;
}
} // namespace

namespace ParameterText
{
ParsedValue parse (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    if (const auto* choice = asChoice (parameter))
        return parseChoice (*choice, text);
    if (isSwitch (parameter))
        return parseSwitch (text);
    return parseFloat (parameter, text);
}

juce::RangedAudioParameter* find (juce::AudioProcessor& processor, const juce::String& id)
{
    juce::RangedAudioParameter* caseInsensitiveMatch = nullptr;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            if (ranged->getParameterID() == id)
                return ranged;
            if (caseInsensitiveMatch == nullptr && ranged->getParameterID().equalsIgnoreCase (id))
                caseInsensitiveMatch = ranged;
        }
    return caseInsensitiveMatch;
}

juce::String listing (juce::AudioProcessor& processor)
{
    std::vector<juce::StringArray> rows { { "ID", "NAME", "TYPE", "RANGE", "DEFAULT", "VALUE", "CHOICES" } };
    for (auto* parameter : processor.getParameters())
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
        {
            const auto* choice = asChoice (*ranged);
            rows.push_back ({ ranged->getParameterID(), ranged->getName (256), typeName (*ranged), rangeText (*ranged),
                              textAt (*ranged, ranged->getDefaultValue()), ranged->getCurrentValueAsText(),
                              choice != nullptr ? choice->choices.joinIntoString (", ") : juce::String() });
        }
    return alignColumns (rows);
}
} // namespace ParameterText
