/*
 * Draws a round lamp whose fill blends from the trigger-off colour to the trigger-on colour by a
 * level its owner sets. It gives itself a title and a tooltip, reuses the tooltip as its
 * accessibility description, and presents itself as an image.
 */
#include "ui/TriggerLamp.h"

#include "ui/Theme.h"

TriggerLamp::TriggerLamp()
{
    setTitle ("Trigger lamp");
    setTooltip ("Trigger lamp: flashes at each hit the detector finds, before each module rolls its probability - what the "
                "threshold, sensitivity, knee, min interval and the trigger band let through.");
    setDescription (getTooltip());
}

std::unique_ptr<juce::AccessibilityHandler> TriggerLamp::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::image);
}

void TriggerLamp::setLevel (float newLevel)
{
    // The exact comparison skips a repaint when an owner sets the same level on every tick, such
    // as 0 while idle.
    if (newLevel == level)
        return;
    level = newLevel;
    repaint();
}

void TriggerLamp::paint (juce::Graphics& g)
{
    // Level 0 paints triggerOff, 1 paints triggerOn and 0.5 paints the colour halfway between.
    g.setColour (Theme::triggerOff.interpolatedWith (Theme::triggerOn, level));
    g.fillEllipse (getLocalBounds().toFloat());
}
