/*
 * Paints the on/off switch from its toggle state alone, in a square fitted to the bounds less 2
 * pixels; the hover and press flags are ignored.
 */
#include "ui/PowerButton.h"

#include "ui/Theme.h"

PowerButton::PowerButton (juce::Colour accentWhenOn) : juce::Button ({}), accent (accentWhenOn) {}

void PowerButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    const float side = juce::jmin (area.getWidth(), area.getHeight());
    const auto square = juce::Rectangle<float> (side, side).withCentre (area.getCentre());

    g.setColour (on ? accent : Theme::textMuted);
    g.drawEllipse (square.reduced (1.0f), 1.4f);

    if (on)
    {
        // For a 20-pixel side the dot's radius is 3.6, so the dot is 7.2 across.
        const float radius = 0.18f * side;
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (square.getCentre()));
    }
}
