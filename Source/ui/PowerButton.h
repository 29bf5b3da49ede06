#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A module's on/off switch: a ring, with a centre dot in the accent colour while on. Hover and press
    do not change its look. */
class PowerButton : public juce::Button
{
public:
    explicit PowerButton (juce::Colour accentWhenOn);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Colour accent;
};
