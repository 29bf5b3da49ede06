#pragma once

#include "state/UserPresetStore.h"
#include "ui/PickBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VeskAudioProcessor;

/** The preset box: the factory presets (item IDs 1..8), the player's own presets below them, then
    "Save preset...", "Rename preset..." and "Delete preset...". Rename and delete act on the user
    preset last loaded or saved. Picking a preset applies it at once, curves included; the actions ask
    for a name or a confirmation in a small dialog, and any failure (a name that cannot be used, a
    damaged or foreign file in the folder, a disk that refuses) is shown in a message box. */
class PresetBox : public PickBox
{
public:
    static constexpr int firstUserItemId = 1001;
    static constexpr int saveItemId = 901;
    static constexpr int renameItemId = 902;
    static constexpr int deleteItemId = 903;

    explicit PresetBox (VeskAudioProcessor& processorToControl, UserPresetStore storeToUse = UserPresetStore());

    /** Re-reads the folder's presets into the list, keeping the shown preset when it is still there. */
    void refresh();

    /** Carries out the picked item (the box's onChange): applies a preset or starts an action. True
        when a preset was applied (the box then shows it). */
    bool applySelection();

    /** The user preset shown (last loaded or saved), or an empty text. */
    const juce::String& shownUserPreset() const noexcept { return userPresetShown; }

    const UserPresetStore& store() const noexcept { return presets; }

    // The dialogs, replaceable (tests answer them at once). Each calls back only when the user agrees.
    std::function<void (const juce::String& title, const juce::String& initialName, std::function<void (const juce::String&)> onName)> askForName;
    std::function<void (const juce::String& question, const juce::String& confirmButton, std::function<void()> onConfirm)> askToConfirm;
    std::function<void (const juce::String& message)> showProblem;
    /** Applies factory preset `index`; the editor makes it one undoable step. */
    std::function<void (int index)> applyFactoryPreset;

    void showPopup() override;

private:
    void loadUserPreset (const juce::String& name);
    void saveAs (const juce::String& name);
    void renameShown (const juce::String& newName);
    void deleteShown();
    /** Shows `id` again (0: nothing, "Preset") without applying anything. */
    void showItem (int id);
    void report (const juce::Result& result);

    VeskAudioProcessor& processor;
    UserPresetStore presets;
    juce::StringArray userNames;
    juce::String userPresetShown;
    int shownId = 0;
};
