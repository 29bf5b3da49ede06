#pragma once

#include <juce_core/juce_core.h>

/** A tempo as the editor writes it: "120 BPM", "92.5 BPM", "128.25 BPM" (no trailing zeros). */
inline juce::String tempoText (double bpm)
{
    auto number = juce::String (bpm, 2);
    number = number.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return number + " BPM";
}
