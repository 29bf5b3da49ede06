#pragma once

#include "vesk-render/NumberText.h"

#include <juce_core/juce_core.h>

/** Reading a parameter's setting typed on the command line ("ID=VALUE", the value in the parameter's
    own units) from what any host knows of the parameter (its range, the names of its values):
    vesk-render reads settings for the plug-in's own parameters, vst3-check for a hosted plug-in's, and
    the two must read the same text as the same value. */
namespace ValueText
{
template <typename Value> struct Picked
{
    Value value{};
    juce::String error; // empty when the text was understood
};

namespace detail
{
inline juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }

/** The name given exactly (ignoring case), else the only one that begins with `text`; -1 when none.
    Several beginnings that fit are reported through `candidates`. */
inline int findName (const juce::StringArray& names, const juce::String& text, juce::StringArray& candidates)
{
    if (const int exact = names.indexOf (text, true); exact >= 0)
        return exact;
    for (const auto& name : names)
        if (name.startsWithIgnoreCase (text))
            candidates.add (name);
    return candidates.size() == 1 ? names.indexOf (candidates[0]) : -1;
}
} // namespace detail

/** A "--set ID=VALUE" assignment, split at its first "=" with the ID trimmed. */
struct Assignment
{
    juce::String parameterID;
    juce::String value;
    juce::String error; // empty when the text was an assignment
};

inline Assignment splitAssignment (const juce::String& text)
{
    const int equals = text.indexOfChar ('=');
    const auto id = text.substring (0, juce::jmax (0, equals)).trim();
    if (equals < 0 || id.isEmpty())
        return { {}, {}, "--set takes ID=VALUE, for example --set rsMix=0.8 (got \"" + text + "\")" };
    return { id, text.substring (equals + 1), {} };
}

/** A number from `lowest` to `highest`; the error names the range as `range` writes it. */
inline Picked<double> pickNumber (const juce::String& text, double lowest, double highest, const juce::String& range)
{
    const auto number = NumberText::parseNumber (text);
    if (! number)
        return { 0.0, detail::quoted (text) + " is not a number (the range is " + range + ")" };
    if (*number < lowest || *number > highest)
        return { 0.0, text.trim() + " is out of range (the range is " + range + ")" };
    return { *number, {} };
}

/** The index of the choice `text` picks among `names`: an index, a name (any case) or a unique
    beginning of one ("low" for "Low (250 ms)"). The error says what was expected. */
inline Picked<int> pickChoice (const juce::StringArray& names, const juce::String& text)
{
    const auto expected = "an index 0 .. " + juce::String (names.size() - 1) + " or one of: " + names.joinIntoString (", ");
    const auto trimmed = text.trim();

    if (const auto index = NumberText::parseInteger (trimmed))
    {
        if (*index < 0 || *index >= names.size())
            return { -1, trimmed + " is out of range (expected " + expected + ")" };
        return { (int) *index, {} };
    }

    juce::StringArray candidates;
    const int index = trimmed.isEmpty() ? -1 : detail::findName (names, trimmed, candidates);
    if (index >= 0)
        return { index, {} };
    if (candidates.size() > 1)
        return { -1, detail::quoted (trimmed) + " fits several choices: " + candidates.joinIntoString (", ") };
    return { -1, detail::quoted (trimmed) + " is not a choice (expected " + expected + ")" };
}

/** A switch's state: on, true or 1, or off, false or 0 (any case). */
inline Picked<bool> pickSwitch (const juce::String& text)
{
    const juce::StringArray onWords { "on", "true", "1" };
    const juce::StringArray offWords { "off", "false", "0" };
    const auto word = text.trim();
    if (onWords.contains (word, true))
        return { true, {} };
    if (offWords.contains (word, true))
        return { false, {} };
    return { false, detail::quoted (word) + " is not a switch value (expected on, off, true, false, 1 or 0)" };
}
} // namespace ValueText
