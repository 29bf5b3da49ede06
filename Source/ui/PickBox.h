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

    /** Shows the selected item's name followed by `note` (" (edited)"), or plainly for an empty note.
        The menu keeps listing the plain names, the shown one ticked, and a pick acts as before. */
    void showNote (const juce::String& note);

    /** The name of the item with `itemId` without the note it may be shown with. */
    juce::String plainItemText (int itemId) const;

private:
    /** Gives the noted item its plain name back, if the list still holds it as noted. */
    void dropNote();

    int notedId = 0;
    juce::String notedName, notedText;
};
