#pragma once

#include "state/UserPresetStore.h"
#include "ui/PickBox.h"
#include "ui/PresetSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VeskAudioProcessor;

/** The preset box: the factory presets (item IDs 1..8), the player's own presets below them, then
    "Save preset...", "Rename preset..." and "Delete preset...". Rename and delete act on the user
    preset last loaded or saved. Picking a preset applies it at once, curves included; the actions ask
    for a name or a confirmation in a small dialog, and any failure (a name that cannot be used, a
    damaged or foreign file in the folder, a disk that refuses) is shown in a message box, after which
    the name dialog comes back with the name typed.
    It shows the preset last loaded or saved ("Init", standing for the first start's settings, until
    then and after a delete), marked while the
    settings a preset sets or the curves differ from that preset's (PresetSettings); it checks eight
    times a second. */
class PresetBox : public PickBox, private juce::Timer
{
public:
    static constexpr int initItemId = 1;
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

    /** What the box adds to the preset's name while its settings are changed. */
    static constexpr const char* changedNote = " *";
    static constexpr const char* saveLine = "The preset keeps every setting and both curves.";
    static constexpr const char* renameLine = "Only the name changes: the preset keeps the settings it was saved with.";

    /** Marks the shown preset's name while the settings differ from the preset's. */
    void showWhetherChanged();

    /** The user preset shown (last loaded or saved), or an empty text. */
    const juce::String& shownUserPreset() const noexcept { return userPresetShown; }

    const UserPresetStore& store() const noexcept { return presets; }

    // The dialogs, replaceable (tests answer them at once). Each asks back only when the user agrees;
    // showProblem calls `afterwards` (if any) once the message is closed.
    std::function<void (const juce::String& title, const juce::String& line, const juce::String& initialName,
                        std::function<void (const juce::String&)> onName)>
        askForName;
    std::function<void (const juce::String& question, const juce::String& confirmButton, std::function<void()> onConfirm)> askToConfirm;
    std::function<void (const juce::String& message, std::function<void()> afterwards)> showProblem;
    /** Applies factory preset `index`; the editor makes it one undoable step. */
    std::function<void (int index)> applyFactoryPreset;

    void showPopup() override;

private:
    /** What a name is asked for. */
    enum class Naming
    {
        save,
        rename
    };

    void timerCallback() override { showWhetherChanged(); }

    /** Asks for a name to save or rename under, starting from `initialName`. */
    void openNameDialog (Naming naming, const juce::String& initialName);
    void saveAs (const juce::String& name);
    void renameShown (const juce::String& newName);
    void deleteShown();
    /** Shows `id` again without applying anything. */
    void showItem (int id);
    /** Shows a failure; a failure to save or rename under `typedName` then asks for a name again. */
    void report (const juce::Result& result, Naming retry, const juce::String& typedName);
    void report (const juce::Result& result);
    PresetSettings settingsNow() const;
    /** What "Init" is compared with until a preset is loaded or saved: the settings of a first start
        (which differ from those the "Init" preset sets in the two mixes). */
    PresetSettings initSettings() const;

    VeskAudioProcessor& processor;
    UserPresetStore presets;
    juce::StringArray userNames;
    juce::String userPresetShown;
    int shownId = initItemId;
    /** The settings of the preset shown, as it was loaded or saved. */
    PresetSettings shownSettings;
};
