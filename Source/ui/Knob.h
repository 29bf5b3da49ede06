#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A slider for the keyboard: it takes the focus (drawn by the look and feel), and its arrow-key steps
    reach the host as gestures, as a drag does (the framework's slider changes the value without one),
    so each step is recordable by the host and undoable in the editor. */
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
        const bool arrow = key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey)
                           || key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::rightKey);
        if (! arrow || key.getModifiers().isAnyModifierKeyDown())
            return juce::Slider::keyPressed (key);
        const ScopedDragNotification asAGesture (*this);
        return juce::Slider::keyPressed (key);
    }
};
