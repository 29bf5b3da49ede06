#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The controls one module adds to its panel's shared frame (knobs, and for the Reverse Swell the
    engine button and the direction and harmony choosers). It lies over the whole panel, letting clicks
    through to the frame where it has no control, and places its children in the panel's coordinates
    when the frame hands it its parts of the layout. */
class ModuleControls : public juce::Component
{
public:
    ModuleControls() { setInterceptsMouseClicks (false, true); }

    /** Takes what it needs of the bottom row (x from 16, `innerWidth` wide); returns the template box's place. */
    virtual juce::Rectangle<int> layOutBottomRow (juce::Rectangle<int> row, int innerWidth) = 0;

    /** Takes rows of its own from the bottom of `area`, above the bottom row. */
    virtual void layOutRowsAboveBottom (juce::Rectangle<int>& area, int innerWidth) { juce::ignoreUnused (area, innerWidth); }

    /** Width of the knob block at the right of the curve, and the knobs' places in it. */
    virtual int knobBlockWidth() const = 0;
    virtual void layOutKnobs (juce::Rectangle<int> block) = 0;

    /** Follows parameters the host may change (the panel's 8 Hz timer). */
    virtual void followParameters() {}
};
