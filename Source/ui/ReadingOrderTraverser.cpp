#include "ui/ReadingOrderTraverser.h"

#include "ui/ModulePanel.h"

#include <algorithm>

namespace
{
bool isControl (const juce::Component& c)
{
    return dynamic_cast<const juce::Slider*> (&c) != nullptr || dynamic_cast<const juce::ComboBox*> (&c) != nullptr
           || dynamic_cast<const juce::Button*> (&c) != nullptr;
}

/** Visible, and so are its parents up to (not including) `root`, on screen or not. */
bool visibleBelow (const juce::Component& root, const juce::Component& c)
{
    for (auto* component = &c; component != nullptr && component != &root; component = component->getParentComponent())
        if (! component->isVisible())
            return false;
    return true;
}

bool canTakeFocus (const juce::Component& root, const juce::Component& c)
{
    return visibleBelow (root, c) && c.isEnabled() && c.getWantsKeyboardFocus();
}

/** Every control under `parent` that can take the focus, not looking inside controls. */
void collectControls (const juce::Component& root, juce::Component& parent, std::vector<juce::Component*>& controls)
{
    for (auto* child : parent.getChildren())
    {
        if (isControl (*child))
        {
            if (canTakeFocus (root, *child))
                controls.push_back (child);
        }
        else
        {
            collectControls (root, *child, controls);
        }
    }
}

/** Rows from the top, left to right within a row; a component joins the row of the one above it when
    its top is above that one's middle (so a knob and a box a few pixels lower still share a row). */
std::vector<juce::Component*> inReadingOrder (juce::Component& frame, std::vector<juce::Component*> components)
{
    const auto boundsOf = [&frame] (juce::Component* c) { return frame.getLocalArea (c->getParentComponent(), c->getBounds()); };
    std::stable_sort (components.begin(), components.end(), [&] (juce::Component* a, juce::Component* b) { return boundsOf (a).getY() < boundsOf (b).getY(); });

    std::vector<juce::Component*> ordered;
    for (size_t rowStart = 0; rowStart < components.size();)
    {
        const int rowMiddle = boundsOf (components[rowStart]).getCentreY();
        size_t rowEnd = rowStart + 1;
        while (rowEnd < components.size() && boundsOf (components[rowEnd]).getY() < rowMiddle)
            ++rowEnd;
        std::stable_sort (components.begin() + (long) rowStart, components.begin() + (long) rowEnd,
                          [&] (juce::Component* a, juce::Component* b) { return boundsOf (a).getX() < boundsOf (b).getX(); });
        ordered.insert (ordered.end(), components.begin() + (long) rowStart, components.begin() + (long) rowEnd);
        rowStart = rowEnd;
    }
    return ordered;
}
} // namespace

bool ReadingOrderTraverser::isBlock (const juce::Component& component) { return dynamic_cast<const ModulePanel*> (&component) != nullptr; }

std::vector<juce::Component*> ReadingOrderTraverser::getAllComponents (juce::Component* parentComponent)
{
    auto& parent = parentComponent != nullptr ? *parentComponent : root;

    // The parent's own parts: its controls and its blocks, each at its place.
    std::vector<juce::Component*> parts;
    for (auto* child : parent.getChildren())
        if (isBlock (*child) ? visibleBelow (parent, *child) : isControl (*child) && canTakeFocus (parent, *child))
            parts.push_back (child);

    std::vector<juce::Component*> ordered;
    for (auto* part : inReadingOrder (parent, parts))
    {
        if (! isBlock (*part))
        {
            ordered.push_back (part);
            continue;
        }
        std::vector<juce::Component*> inside;
        collectControls (parent, *part, inside);
        for (auto* control : inReadingOrder (*part, inside))
            ordered.push_back (control);
    }
    return ordered;
}

juce::Component* ReadingOrderTraverser::getDefaultComponent (juce::Component*) { return nullptr; }

juce::Component* ReadingOrderTraverser::step (juce::Component* current, int direction)
{
    const auto all = getAllComponents (&root);
    if (all.empty())
        return nullptr;
    const auto found = std::find (all.begin(), all.end(), current);
    if (found == all.end())
        return all.front();
    const auto size = (int) all.size();
    return all[(size_t) (((int) (found - all.begin()) + direction + size) % size)];
}

juce::Component* ReadingOrderTraverser::getNextComponent (juce::Component* current) { return step (current, 1); }

juce::Component* ReadingOrderTraverser::getPreviousComponent (juce::Component* current) { return step (current, -1); }
