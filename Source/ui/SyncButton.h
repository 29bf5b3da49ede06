#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small switch beside a module's LENGTH knob that makes the length a note value: a rounded box
    holding an eighth note, filled in the panel's accent while on. Hover and press do not change its look. */
class SyncButton : public juce::Button
{
public:
    explicit SyncButton (juce::Colour accentWhenOn);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Colour accent;
};
