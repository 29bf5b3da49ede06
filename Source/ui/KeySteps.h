#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** How far a key press moves a slider's value: an arrow a share of the travel in the slider's own
    (skewed) proportion, or a fixed number of units where whole units matter (dB of a threshold, a
    tempo's beats per minute); PageUp and PageDown as far as eight arrows, Shift+arrow a tenth of one;
    Home and End to the ends. A step finer than the slider's interval moves one interval, so a knob of
    a few entries (a length in note values) steps one entry a press. */
struct KeySteps
{
    /** One arrow a 48th of the travel: a +-24 range (pitch in semitones, gain in dB) moves one unit,
        a frequency knob sweeps 20 Hz to 20 kHz in 48 presses. */
    static constexpr double arrowShareOfTravel = 1.0 / 48.0;
    static constexpr double arrowsPerPage = 8.0;
    static constexpr double finePerArrow = 0.1;

    /** Steps of `arrowUnits` of the value a press instead of a share of the travel. */
    static KeySteps inUnits (double arrowUnits) { return { arrowUnits }; }

    /** The value after `key`, starting from `value`; nothing for a key that does not step (those go
        on to the editor and the host). */
    std::optional<double> valueAfter (juce::Slider& slider, double value, const juce::KeyPress& key) const;

    /** Units of the value one arrow moves; none for a share of the travel. */
    std::optional<double> arrowUnits;
};
