/*
 * Reports the screen space left for a component: the display's user area, shrunk on each side by
 * the gap between the component and its window's outer frame. Moves of the component or a parent,
 * and peer changes, call tell, which passes only a non-empty room to the callback.
 */
#include "ui/ScreenRoom.h"

ScreenRoom::ScreenRoom (juce::Component& watchedComponent, std::function<void (juce::Rectangle<int>)> onRoom)
    : juce::ComponentMovementWatcher (&watchedComponent)
    , watched (watchedComponent)
    , heard (std::move (onRoom))
{
}

juce::Rectangle<int> ScreenRoom::roomFor (juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return {};
    const auto bounds = component.getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);
    if (display == nullptr)
        return {};

    auto window = component.getTopLevelComponent()->getScreenBounds();
    if (const auto frame = peer->getFrameSizeIfPresent())
        window = frame->addedTo (window);
    // Each border is the gap between the component and the framed window on that side. For
    // example, a component 30 px below the frame's top takes 30 px off the user area's top.
    const juce::BorderSize<int> around (bounds.getY() - window.getY(), bounds.getX() - window.getX(),
                                        window.getBottom() - bounds.getBottom(), window.getRight() - bounds.getRight());
    return around.subtractedFrom (display->userArea);
}

void ScreenRoom::componentMovedOrResized (bool wasMoved, bool)
{
    if (wasMoved)
        tell();
}

void ScreenRoom::componentPeerChanged() { tell(); }

void ScreenRoom::tell()
{
    const auto room = roomFor (watched);
    if (! room.isEmpty())
        heard (room);
}
