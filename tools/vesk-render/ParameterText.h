#pragma once

#include "state/ParameterStore.h"

#include <juce_core/juce_core.h>

/** Reading parameter values typed on the command line, and describing parameters for listings. */
namespace ParameterText
{
struct ParsedValue
{
    float normalised = 0.0f; // ready for ParameterStore::setNormalised
    juce::String error;      // empty when the text was understood
};

/** Reads `text` in the own units of the parameter at `position` in the host order: a float as a number inside its range, a choice by
    index or by its text (any case; a unique beginning such as "low" is enough), a switch as
    on/off/true/false/1/0. The error says what was expected, with the range. */
ParsedValue parse (std::size_t position, const juce::String& text);

/** One line per parameter, in host order, after a header line: ID, name, type, range, default,
    current value and, for choices, the choice texts. Columns are aligned with spaces. */
juce::String listing (const ParameterStore& parameters);
} // namespace ParameterText
