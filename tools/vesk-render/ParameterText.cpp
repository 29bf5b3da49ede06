/*
 * Turns typed values into normalised parameter values and lists the parameters as a table. parse
 * dispatches on the declaration at a host-order position: choice first, then switch, otherwise
 * float. Each reader has ValueText pick a value and then normalises it, or passes ValueText's
 * error on. listing builds string rows from the declarations and the store's current values, then
 * aligns them with alignColumns.
 */
#include "vesk-render/ParameterText.h"

#include "vesk-render/ValueText.h"

namespace
{
using ParsedValue = ParameterText::ParsedValue;

ParsedValue failure (const juce::String& message) { return { 0.0f, message }; }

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
    // A float's range shows the host text of its two ends, so it reads in the parameter's own
    // units and decimals.
    return textAt (position, 0.0f) + " .. " + textAt (position, 1.0f);
}

juce::StringArray choiceNames (const ChoiceSpec& choice) { return juce::StringArray (choice.choices, choice.count); }

/** The value picked, turned into 0..1 by `normalise`, or the reason none was picked. */
template <typename Value, typename Normalise>
ParsedValue normalisedOrFailure (const ValueText::Picked<Value>& picked, Normalise&& normalise)
{
    if (picked.error.isNotEmpty())
        return failure (picked.error);
    return { normalise (picked.value), {} };
}

ParsedValue parseFloat (std::size_t position, const juce::String& text)
{
    const auto& declared = *allParameters[position].floating;
    // The bounds are the declared start and end in own units, and the range text is passed along
    // so an error can name it.
    return normalisedOrFailure (ValueText::pickNumber (text, declared.start, declared.end, rangeText (position)),
                                [position] (double number) { return ParameterStore::normalise (position, (float) number); });
}

ParsedValue parseChoice (std::size_t position, const juce::String& text)
{
    return normalisedOrFailure (ValueText::pickChoice (choiceNames (*asChoice (position)), text),
                                [position] (int index) { return ParameterStore::normalise (position, (float) index); });
}

ParsedValue parseSwitch (const juce::String& text)
{
    return normalisedOrFailure (ValueText::pickSwitch (text), [] (bool on) { return on ? 1.0f : 0.0f; });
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
            // Widths grow per column as rows are seen, so rows of unequal length still line up.
            widths[(size_t) column] = juce::jmax (widths[(size_t) column], row[column].length());
        }

    juce::String text;
    for (const auto& row : rows)
    {
        juce::String line;
        for (int column = 0; column < row.size(); ++column)
            line << (column + 1 < row.size() ? row[column].paddedRight (' ', widths[(size_t) column] + 2) : row[column]);
        // trimEnd removes the padding left when the last cell is empty, as CHOICES is for every
        // parameter that is not a choice.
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
    // The header row goes through the same alignment, so it also sets the column widths.
    std::vector<juce::StringArray> rows { { "ID", "NAME", "TYPE", "RANGE", "DEFAULT", "VALUE", "CHOICES" } };
    for (std::size_t i = 0; i < allParameters.size(); ++i)
    {
        const auto* choice = asChoice (i);
        // Default and current value are printed through the same host text as RANGE, so the three
        // compare directly.
        rows.push_back ({ allParameters[i].id(), allParameters[i].name(), typeName (i), rangeText (i), textAt (i, ParameterStore::normalisedDefault (i)),
                          textAt (i, parameters.normalisedValue (i)), choice != nullptr ? choiceNames (*choice).joinIntoString (", ") : juce::String() });
    }
    return alignColumns (rows);
}
} // namespace ParameterText
