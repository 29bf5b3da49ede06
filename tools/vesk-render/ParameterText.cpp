#include "vesk-render/ParameterText.h"

#include "vesk-render/NumberText.h"

namespace
{
using ParsedValue = ParameterText::ParsedValue;

ParsedValue failure (const juce::String& message) { return { 0.0f, message }; }

juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }

/** The host text of a normalised value: as many decimals as the step has, or the choice name. */
juce::String textAt (std::size_t position, float normalised) { return ParameterStore::text (position, normalised); }

const ChoiceSpec* asChoice (std::size_t position) { return allParameters[position].choice; }

bool isSwitch (std::size_t position) { return allParameters[position].kind == ParameterDeclaration::Kind::boolean; }

juce::String typeName (std::size_t position)
{
    if (asChoice (position) != nullptr)
        return "choice";
    return isSwitch (position) ? "bool" : "float";
}

juce::String rangeText (std::size_t position)
{
    if (const auto* choice = asChoice (position))
        return "0 .. " + juce::String (choice->lastIndex());
    if (isSwitch (position))
        return "off/on";
    return textAt (position, 0.0f) + " .. " + textAt (position, 1.0f);
}

juce::StringArray choiceNames (const ChoiceSpec& choice) { return juce::StringArray (choice.choices, choice.count); }

ParsedValue parseFloat (std::size_t position, const juce::String& text)
{
    const auto& declared = *allParameters[position].floating;
    const auto number = NumberText::parseNumber (text);
    if (! number)
        return failure (quoted (text) + " is not a number (the range is " + rangeText (position) + ")");
    if (*number < (double) declared.start || *number > (double) declared.end)
        return failure (text.trim() + " is out of range (the range is " + rangeText (position) + ")");
    return { ParameterStore::normalise (position, (float) *number), {} };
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

ParsedValue parseChoice (std::size_t position, const juce::String& text)
{
    const auto names = choiceNames (*asChoice (position));
    const auto expected = "an index 0 .. " + juce::String (names.size() - 1) + " or one of: " + names.joinIntoString (", ");
    const auto trimmed = text.trim();

    if (const auto index = NumberText::parseInteger (trimmed))
    {
        if (*index < 0 || *index >= names.size())
            return failure (trimmed + " is out of range (expected " + expected + ")");
        return { ParameterStore::normalise (position, (float) *index), {} };
    }

    juce::StringArray candidates;
    const int index = trimmed.isEmpty() ? -1 : findChoice (names, trimmed, candidates);
    if (index >= 0)
        return { ParameterStore::normalise (position, (float) index), {} };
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
ParsedValue parse (std::size_t position, const juce::String& text)
{
    if (asChoice (position) != nullptr)
        return parseChoice (position, text);
    if (isSwitch (position))
        return parseSwitch (text);
    return parseFloat (position, text);
}

juce::String listing (const ParameterStore& parameters)
{
    std::vector<juce::StringArray> rows { { "ID", "NAME", "TYPE", "RANGE", "DEFAULT", "VALUE", "CHOICES" } };
    for (std::size_t i = 0; i < allParameters.size(); ++i)
    {
        const auto* choice = asChoice (i);
        rows.push_back ({ allParameters[i].id(), allParameters[i].name(), typeName (i), rangeText (i), textAt (i, ParameterStore::normalisedDefault (i)),
                          textAt (i, parameters.normalisedValue (i)), choice != nullptr ? choiceNames (*choice).joinIntoString (", ") : juce::String() });
    }
    return alignColumns (rows);
}
} // namespace ParameterText
