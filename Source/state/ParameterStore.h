#pragma once

#include "dsp/ParameterSnapshot.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

/** Every host parameter's value held as the plug-in's parameter objects hold it, without them: for
    tools that set parameters as a host, a preset or a saved state does (vesk-render) and must end up
    with exactly the values the plug-in would. Each parameter keeps the value its parameter object
    stores and the raw value the plug-in's audio reads, and every change goes through the same range
    conversions, snapping and limits, in the same float arithmetic.

    Positions are those of allParameters (the host order). */
class ParameterStore
{
public:
    /** Every parameter at the value its parameter object starts with. */
    ParameterStore();

    /** The position of the parameter whose ID is `id`. */
    static std::optional<std::size_t> findExactly (const juce::String& id);
    /** The position of the parameter whose ID is `id`, matched exactly or else ignoring case. */
    static std::optional<std::size_t> find (const juce::String& id);

    /** The raw value in the parameter's own units, as the audio reads it. */
    float value (std::size_t position) const noexcept { return raw[position]; }

    /** The value as a host sees it, 0..1. */
    float normalisedValue (std::size_t position) const noexcept;
    /** The default as a host sees it, 0..1. */
    static float normalisedDefault (std::size_t position) noexcept;
    /** A value in the parameter's own units as a host sees it, 0..1: snapped to the step and kept
        within the range first. */
    static float normalise (std::size_t position, float value) noexcept;

    /** Sets a value as a host does, from 0..1. */
    void setNormalised (std::size_t position, float normalised) noexcept;
    /** Sets a value in the parameter's own units as a restored state does: a value equal to the raw
        value changes nothing. */
    void restore (std::size_t position, float value) noexcept;
    /** The raw value a restored entry without a value sets, and the audio reads in place of a raw
        value that is not finite. */
    static float restoredDefault (std::size_t position) noexcept;

    /** The text a host shows for a value 0..1: the number with as many decimals as the step has, the
        choice's text, or "On"/"Off". */
    static juce::String text (std::size_t position, float normalised);

    /** The block's values; a raw value that is not finite reads as restoredDefault, as in the plug-in. */
    ParameterSnapshot snapshot() const noexcept;

private:
    // What each parameter object stores: a value in its own units (snapped), or for a switch the
    // 0..1 value a host set, unsnapped.
    std::array<float, allParameters.size()> stored {};
    std::array<float, allParameters.size()> raw {};
};
