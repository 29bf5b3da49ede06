/*
 * Turns a key press into a slider's next value. Home and End jump to the range ends. Arrows and
 * page keys become a signed count of arrows, applied either in fixed units or as a share of the
 * slider's proportional travel. The result is snapped to the interval and range. A step too small
 * to change the snapped value is replaced by one interval in the key's direction.
 */
#include "ui/KeySteps.h"

#include <cmath>

namespace
{
/** The key's direction and size in arrows, or nothing when it is no stepping key. */
std::optional<double> arrowsOf (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    const bool plain = ! modifiers.isAnyModifierKeyDown();
    const bool shiftOnly = modifiers == juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const bool up = key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::rightKey);
    const bool down = key.isKeyCode (juce::KeyPress::downKey) || key.isKeyCode (juce::KeyPress::leftKey);
    // Any other modifier, such as Ctrl with an arrow, makes the key non-stepping, so it goes on to
    // the host.
    if ((up || down) && (plain || shiftOnly))
        return (up ? 1.0 : -1.0) * (shiftOnly ? KeySteps::finePerArrow : 1.0);
    if (plain && key.isKeyCode (juce::KeyPress::pageUpKey))
        return KeySteps::arrowsPerPage;
    if (plain && key.isKeyCode (juce::KeyPress::pageDownKey))
        return -KeySteps::arrowsPerPage;
    return std::nullopt;
}

/** The value the slider keeps of `value`: in its range, on its interval (as the slider snaps it). */
double legalValue (const juce::Slider& slider, double value)
{
    const double start = slider.getMinimum(), interval = slider.getInterval();
    if (interval > 0.0)
        value = start + interval * std::floor ((value - start) / interval + 0.5);
    return juce::jlimit (start, slider.getMaximum(), value);
}
} // namespace

std::optional<double> KeySteps::valueAfter (juce::Slider& slider, double value, const juce::KeyPress& key) const
{
    if (! key.getModifiers().isAnyModifierKeyDown())
    {
        if (key.isKeyCode (juce::KeyPress::homeKey))
            return slider.getMinimum();
        if (key.isKeyCode (juce::KeyPress::endKey))
            return slider.getMaximum();
    }
    const auto arrows = arrowsOf (key);
    if (! arrows.has_value())
        return std::nullopt;

    const double target = arrowUnits.has_value() ? value + *arrows * *arrowUnits
                                                 : slider.proportionOfLengthToValue (juce::jlimit (
                                                       0.0, 1.0, slider.valueToProportionOfLength (value) + *arrows * arrowShareOfTravel));
    const double stepped = legalValue (slider, target);
    // Range 0..4 with interval 1 and value 2: a share of 1/48 of the travel lands near 2.08, which
    // snaps back to 2, so the press moves one interval, to 3.
    if (stepped != legalValue (slider, value) || slider.getInterval() <= 0.0)
        return stepped;
    return legalValue (slider, value + (*arrows > 0.0 ? slider.getInterval() : -slider.getInterval()));
}
