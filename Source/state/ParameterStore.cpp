/*
 * Reproduces JUCE parameter objects' arithmetic without the objects. Each parameter gets a
 * NormalisableRange built once from its declaration, and every change passes through normalising,
 * clamping and snapping on it. stored is what the parameter object keeps and raw is what the audio
 * reads. setNormalised rewrites both, restore does so only when the value differs from raw, and
 * snapshot copies raw out with non-finite values replaced. Positions index allParameters, ranges()
 * and both arrays alike.
 */
#include "state/ParameterStore.h"

#include <cmath>

namespace
{
using Range = juce::NormalisableRange<float>;

/** A choice's range: linear over the indices, snapped to the nearest index, as JUCE's choice
    parameter defines it. */
Range choiceRange (const ChoiceSpec& choice)
{
    // For a four-way choice end is 3. A host value of 0.6 maps to 1.8 and rounds to index 2, and
    // index 2 maps back to 2/3. Both conversions clamp, so a host value past either end lands on
    // the first or last index.
    Range range { 0.0f, static_cast<float> (choice.count) - 1.0f, [] (float, float end, float v) { return juce::jlimit (0.0f, end, v * end); },
                  [] (float, float end, float v) { return juce::jlimit (0.0f, 1.0f, v / end); },
                  [] (float start, float end, float v) { return static_cast<float> (juce::roundToInt (juce::jlimit (start, end, v))); } };
    range.interval = 1.0f;
    return range;
}

Range rangeOf (const ParameterDeclaration& declaration)
{
    switch (declaration.kind)
    {
        case ParameterDeclaration::Kind::floating:
        {
            const auto& declared = *declaration.floating;
            return { declared.start, declared.end, declared.interval, declared.skew };
        }
        // A switch's range snaps 0..1 to 0 or 1, but its stored value skips this range (see
        // isSwitch).
        case ParameterDeclaration::Kind::boolean: return { 0.0f, 1.0f, 1.0f };
        case ParameterDeclaration::Kind::choice: break;
    }
    // The choice case breaks out to here, so every kind returns a range.
    return choiceRange (*declaration.choice);
}

/** The ranges, built once: a choice's holds three functions. */
const std::array<Range, allParameters.size()>& ranges()
{
    // The lambda runs once, on the first call, and later calls return the same array.
    static const auto built = []
    {
        std::array<Range, allParameters.size()> all;
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = rangeOf (allParameters[i]);
        return all;
    }();
    return built;
}

bool isSwitch (std::size_t position) { return allParameters[position].kind == ParameterDeclaration::Kind::boolean; }

/** A value in the parameter's own units to 0..1, snapped first. */
float toNormalised (std::size_t position, float value)
{
    const auto& range = ranges()[position];
    // Snapping comes before converting: with start 0 and a step of 0.5, a value of 1.3 becomes 1.5
    // before it is mapped to 0..1.
    return range.convertTo0to1 (range.snapToLegalValue (value));
}

/** 0..1 (kept within it) to a snapped value in the parameter's own units. */
float fromNormalised (std::size_t position, float normalised)
{
    const auto& range = ranges()[position];
    // Clamping first keeps an out-of-range host value inside the range, and snapping after the
    // conversion puts a skewed result back on the step.
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
}

/** The number of decimals a float parameter's text shows: as many as its step has. */
int decimalsOf (const FloatSpec& declared)
{
    // A step of 0 shows 7 decimals and a whole-number step shows none. For 0.05, 10^7 times the
    // step is 500000, whose five trailing zeros each remove one decimal, leaving 2.
    int decimals = 7;
    if (declared.interval == 0.0f)
        return decimals;
    if (juce::approximatelyEqual (std::abs (declared.interval - std::floor (declared.interval)), 0.0f))
        return 0;
    for (auto v = std::abs (juce::roundToInt (declared.interval * std::pow (10, decimals))); v % 10 == 0 && decimals > 0; v /= 10)
        --decimals;
    return decimals;
}
} // namespace

ParameterStore::ParameterStore()
{
    for (std::size_t i = 0; i < allParameters.size(); ++i)
    {
        stored[i] = allParameters[i].defaultValue();
        // JUCE's parameter tree takes the raw value unsnapped from the default, then, as it attaches
        // each parameter's entry, restores the snapped default through the parameter.
        raw[i] = ranges()[i].convertFrom0to1 (normalisedDefault (i));
        // restore compares the snapped default with the unsnapped raw value. When they differ, as
        // for a default off the step, raw becomes the snapped value.
        restore (i, restoredDefault (i));
    }
}

std::optional<std::size_t> ParameterStore::findExactly (const juce::String& id)
{
    for (std::size_t i = 0; i < allParameters.size(); ++i)
        if (id == allParameters[i].id())
            return i;
    return std::nullopt;
}

std::optional<std::size_t> ParameterStore::find (const juce::String& id)
{
    if (const auto exact = findExactly (id))
        return exact;
    for (std::size_t i = 0; i < allParameters.size(); ++i)
        if (id.equalsIgnoreCase (allParameters[i].id()))
            return i;
    return std::nullopt;
}

float ParameterStore::normalisedValue (std::size_t position) const noexcept
{
    // A switch stores the host's 0..1 value unsnapped, so it is already normalised. Every other
    // kind stores its own units and is converted.
    return isSwitch (position) ? stored[position] : toNormalised (position, stored[position]);
}

float ParameterStore::normalisedDefault (std::size_t position) noexcept
{
    const float defaultValue = allParameters[position].defaultValue();
    return isSwitch (position) ? defaultValue : toNormalised (position, defaultValue);
}

float ParameterStore::normalise (std::size_t position, float value) noexcept { return toNormalised (position, value); }

void ParameterStore::setNormalised (std::size_t position, float normalised) noexcept
{
    stored[position] = isSwitch (position) ? normalised : fromNormalised (position, normalised);
    // raw is derived from stored by going back through 0..1 and snapping. A switch set to 0.3
    // stores 0.3 but gets a raw value of 0. Other kinds get stored after one more round trip.
    raw[position] = fromNormalised (position, normalisedValue (position));
}

void ParameterStore::restore (std::size_t position, float value) noexcept
{
    // This is an exact float comparison. A restored value equal to raw leaves stored alone, so a
    // switch keeps its unsnapped host value when the same state is restored.
    if (value != raw[position])
        setNormalised (position, toNormalised (position, value));
}

float ParameterStore::restoredDefault (std::size_t position) noexcept { return fromNormalised (position, normalisedDefault (position)); }

juce::String ParameterStore::text (std::size_t position, float normalised)
{
    const auto& declaration = allParameters[position];
    switch (declaration.kind)
    {
        case ParameterDeclaration::Kind::floating: return juce::String (fromNormalised (position, normalised), decimalsOf (*declaration.floating));
        case ParameterDeclaration::Kind::boolean: return normalised >= 0.5f ? "On" : "Off";
        case ParameterDeclaration::Kind::choice: break;
    }
    // fromNormalised snaps to a whole index, so the cast to int cuts off no fraction.
    return declaration.choice->choices[static_cast<int> (fromNormalised (position, normalised))];
}

ParameterSnapshot ParameterStore::snapshot() const noexcept
{
    ParameterSnapshot snapshot;
    for (std::size_t i = 0; i < allParameters.size(); ++i)
        snapshot[i] = std::isfinite (raw[i]) ? raw[i] : restoredDefault (i);
    return snapshot;
}
