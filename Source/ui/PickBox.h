#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A combo box whose every pick from its menu acts: picking the item it already shows calls onChange
    too (a plain juce::ComboBox stays silent then), so a template or preset can be applied again after
    the curve or the settings were changed by hand. */
class PickBox : public juce::ComboBox
{
public:
    PickBox() = default;

    void showPopup() override;

    /** What a pick of the item with `itemId` does: select it, or act on the current item once more. */
    void pickItem (int itemId);
};
