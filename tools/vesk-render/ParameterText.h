#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Reading parameter values typed on the command line, and describing parameters for listings. */
namespace ParameterText
{
struct ParsedValue
{
    float normalised = 0.0f; // ready for setValueNotifyingHost
    juce::String error;      // empty when the text was understood
};

/** Reads `text` in the parameter's own units: a float as a number inside its range, a choice by
    index or by its text (any case; a unique beginning such as "low" is enough), a switch as
    on/off/true/false/1/0. The error says what was expected, with the range. */
ParsedValue parse (const juce::RangedAudioParameter& parameter, const juce::String& text);

/** The parameter whose ID is `id`, matched exactly or else ignoring case; nullptr when none. */
juce::RangedAudioParameter* find (juce::AudioProcessor& processor, const juce::String& id);

/** One line per parameter, in the processor's order, after a header line: ID, name, type, range,
    default, current value and, for choices, the choice texts. Columns are aligned with spaces. */
juce::String listing (juce::AudioProcessor& processor);
} // namespace ParameterText
