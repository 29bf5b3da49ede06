#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Follows the room a component has on the display its window is on: the display's user area less
    the frame around the component (its window's title bar, borders and whatever else the window holds
    beside it). Heard when the component's window appears and whenever it or a parent moves. */
class ScreenRoom : private juce::ComponentMovementWatcher
{
public:
    ScreenRoom (juce::Component& watchedComponent, std::function<void (juce::Rectangle<int>)> onRoom);

    /** The room of `component` now; empty while it is in no window. */
    static juce::Rectangle<int> roomFor (juce::Component& component);

private:
    // The watcher's own overloads (for the components it listens to) stay as they are.
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized (bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override {}
    void tell();

    juce::Component& watched;
    std::function<void (juce::Rectangle<int>)> heard;
};
