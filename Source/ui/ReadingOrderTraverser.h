#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keyboard focus in the order a player reads the editor: the content's parts by rows from the top and
    from the left within a row, and inside a module panel (its frame and its module's controls alike)
    its controls by the same rule before the next part. Only controls take part (sliders, boxes,
    buttons), not the labels a slider edits its value in. Tab wraps around. */
class ReadingOrderTraverser : public juce::ComponentTraverser
{
public:
    explicit ReadingOrderTraverser (juce::Component& rootComponent) : root (rootComponent) {}

    /** None: the framework asks when a click lands on a part that takes no keys (a curve, a panel, the
        onset view), and the first control of that part would take the focus, a module's power button
        then switched by Return. Without one the focus goes up to the content, which takes the undo keys
        and passes every other key on to the host (Space starts its transport). */
    juce::Component* getDefaultComponent (juce::Component* parentComponent) override;
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parentComponent) override;

    /** Controls whose descendants are read as one block (the module panels). */
    static bool isBlock (const juce::Component& component);

private:
    juce::Component* step (juce::Component* current, int direction);

    juce::Component& root;
};
