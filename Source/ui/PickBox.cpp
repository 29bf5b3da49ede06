#include "ui/PickBox.h"

namespace
{
void pickFinished (int result, PickBox* box)
{
    if (box == nullptr)
        return;
    box->hidePopup();
    if (result != 0)
        box->pickItem (result);
}

/** The box's own text label, which the look and feel sizes the menu's items from. */
juce::Label* textLabelOf (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}
} // namespace

void PickBox::showPopup()
{
    // The framework's menu, with its callback replaced: it reports a pick only when the selection moves.
    auto menu = *getRootMenu();
    const int selectedId = getSelectedId();
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        if (auto& item = items.getItem(); item.itemID != 0)
        {
            item.isTicked = item.itemID == selectedId;
            item.text = plainItemText (item.itemID);
        }

    auto* textLabel = textLabelOf (*this);
    if (textLabel == nullptr || menu.getNumItems() == 0)
        return juce::ComboBox::showPopup();

    auto& boxLookAndFeel = getLookAndFeel();
    menu.setLookAndFeel (&boxLookAndFeel);
    menu.showMenuAsync (boxLookAndFeel.getOptionsForComboBoxPopupMenu (*this, *textLabel),
                        juce::ModalCallbackFunction::forComponent (pickFinished, this));
}

void PickBox::pickItem (int itemId)
{
    if (itemId == getSelectedId())
    {
        if (onChange)
            onChange();
    }
    else
    {
        setSelectedId (itemId, juce::sendNotificationSync);
    }
}

void PickBox::showNote (const juce::String& note)
{
    const int id = getSelectedId(); // read while the shown text is still the item's
    dropNote();
    if (id != 0 && note.isNotEmpty())
    {
        notedId = id;
        notedName = plainItemText (id);
        notedText = notedName + note;
        changeItemText (id, notedText);
    }
    // The box shows an item's text; setting the selection again makes it show the new one.
    setSelectedId (id, juce::dontSendNotification);
}

juce::String PickBox::plainItemText (int itemId) const
{
    const auto text = getItemText (indexOfItemId (itemId));
    return itemId != 0 && itemId == notedId && text == notedText ? notedName : text;
}

void PickBox::dropNote()
{
    if (notedId != 0 && indexOfItemId (notedId) >= 0 && getItemText (indexOfItemId (notedId)) == notedText)
        changeItemText (notedId, notedName);
    notedId = 0;
}
