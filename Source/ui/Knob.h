#pragma once

#include "ui/KeySteps.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A slider for the keyboard: it takes the focus (drawn by the look and feel) and steps by KeySteps
    (arrows, Shift+arrows, PageUp and PageDown, Home and End). Each press reaches the host as one gesture,
    as a drag does (the framework's slider changes the value without one), so each step is recordable
    by the host and one step of the editor's undo. Other keys go on to the editor and the host. */
class Knob : public juce::Slider
{
public:
    Knob()
    {
        setWantsKeyboardFocus (true);
        setHasFocusOutline (true);
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        const auto stepped = keySteps.valueAfter (*this, getValue(), key);
        if (! stepped.has_value())
            return false;
        if (*stepped != getValue())
        {
            const ScopedDragNotification asAGesture (*this);
            setValue (*stepped, juce::sendNotificationSync);
        }
        return true;
    }

    KeySteps keySteps;
};
