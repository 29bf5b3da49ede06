/*
 * Runs the preset box. refresh rebuilds the list from the factory presets and the store. Each pick
 * reaches applySelection through onChange; applySelection either applies a preset or opens a
 * dialog whose answer calls saveAs, renameShown or deleteShown. Every call from a dialog goes
 * through a SafePointer and does nothing once the box is gone. shownSettings is the baseline that
 * the timer compares the current settings with to mark the name.
 */
#include "ui/PresetBox.h"

#include "PluginProcessor.h"
#include "state/FactoryPresets.h"

namespace
{
juce::String quoted (const juce::String& name) { return "\"" + name + "\""; }

// Only OK (result 1, or Return) calls onName, with the editor's text. Cancel (0, or Escape) ends
// silently.
void askForNameInDialog (const juce::String& title, const juce::String& line, const juce::String& initialName,
                         std::function<void (const juce::String&)> onName)
{
    // The final `true` of enterModalState has the window delete itself once it is dismissed.
    auto* window = new juce::AlertWindow (title, line, juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", initialName, "Name:");
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The window is deleted only after its callbacks have run, so the callback may still read it.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([window, onName] (int result)
                                                                        {
                                                                            if (result == 1)
                                                                                onName (window->getTextEditorContents ("name"));
                                                                        }),
                             true);
    if (auto* editor = window->getTextEditor ("name"))
        editor->grabKeyboardFocus(); // typing goes straight into the name
}

// Result 1 is the confirm button; Cancel calls nothing.
void askToConfirmInDialog (const juce::String& question, const juce::String& confirmButton, std::function<void()> onConfirm)
{
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Vesk", question, confirmButton, "Cancel", nullptr,
                                        juce::ModalCallbackFunction::create ([onConfirm] (int result)
                                                                             {
                                                                                 if (result == 1)
                                                                                     onConfirm();
                                                                             }));
}

// `afterwards` runs whichever way the message is closed, if one was given.
void showProblemInDialog (const juce::String& message, std::function<void()> afterwards)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Vesk presets", message, {}, nullptr,
                                            juce::ModalCallbackFunction::create ([afterwards] (int)
                                                                                 {
                                                                                     if (afterwards)
                                                                                         afterwards();
                                                                                 }));
}
} // namespace

// The dialog hooks start as the real dialogs above. The baseline starts as the first start's
// settings, to match "Init".
PresetBox::PresetBox (VeskAudioProcessor& processorToControl, UserPresetStore storeToUse)
    : askForName (askForNameInDialog),
      askToConfirm (askToConfirmInDialog),
      showProblem (showProblemInDialog),
      applyFactoryPreset ([&processorToControl] (int index) { processorToControl.applyFactoryPreset (index); }),
      processor (processorToControl),
      presets (std::move (storeToUse)),
      shownSettings (initSettings())
{
    // The box acts on every pick, including a repeated pick of the shown item, which PickBox turns
    // into an onChange call.
    onChange = [this] { applySelection(); };
    refresh();
    startTimerHz (8);
}

PresetSettings PresetBox::settingsNow() const { return PresetSettings::current (processor.parameters, processor.curves()); }

PresetSettings PresetBox::initSettings() const { return PresetSettings::ofFirstStart (processor.parameters); }

void PresetBox::showWhetherChanged()
{
    // An empty note makes PickBox show the plain name.
    showNote (settingsNow().sameAs (shownSettings) ? "" : changedNote);
}

void PresetBox::showPopup()
{
    refresh(); // another instance (or the player's file manager) may have changed the folder
    PickBox::showPopup();
}

void PresetBox::refresh()
{
    // The list is cleared without notification, so rebuilding it never triggers applySelection.
    clear (juce::dontSendNotification);
    const auto& factoryPresets = getVeskFactoryPresets();
    // Factory IDs are index + 1, so ID 1, the first factory preset, is also initItemId.
    for (size_t i = 0; i < factoryPresets.size(); ++i)
        addItem (factoryPresets[i].name, (int) i + 1);

    userNames = presets.names();
    if (! userNames.isEmpty())
        addSectionHeading ("Your presets");
    // User IDs follow the store's order: the third name, for example, gets 1003.
    for (int i = 0; i < userNames.size(); ++i)
        addItem (userNames[i], firstUserItemId + i);

    addSeparator();
    addItem ("Save preset...", saveItemId);
    addItem ("Rename preset...", renameItemId);
    addItem ("Delete preset...", deleteItemId);

    // The shown preset's ID is recomputed from its current place in the list. Shown "B" in {A, B}
    // is 1002; after A is removed elsewhere it becomes 1001. If "B" itself is gone, the box falls
    // back to Init.
    if (userPresetShown.isNotEmpty())
    {
        const int index = userNames.indexOf (userPresetShown);
        userPresetShown = index < 0 ? juce::String() : userPresetShown;
        shownId = index < 0 ? initItemId : firstUserItemId + index;
    }
    setItemEnabled (renameItemId, userPresetShown.isNotEmpty());
    setItemEnabled (deleteItemId, userPresetShown.isNotEmpty());
    showItem (shownId);
    showWhetherChanged();
}

bool PresetBox::applySelection()
{
    // ID 0 means that nothing is selected.
    const int id = getSelectedId();
    if (id == 0)
        return false;

    const juce::Component::SafePointer<PresetBox> box (this); // a dialog may answer after the editor has closed
    switch (id)
    {
        // Each action first shows the preset again, so the box never keeps the action's text, and
        // it applies nothing.
        case saveItemId:
            showItem (shownId);
            openNameDialog (Naming::save, userPresetShown);
            return false;
        case renameItemId:
            showItem (shownId);
            openNameDialog (Naming::rename, userPresetShown);
            return false;
        case deleteItemId:
            showItem (shownId);
            askToConfirm ("Delete the preset " + quoted (userPresetShown) + "?", "Delete", [box] { if (box != nullptr) box->deleteShown(); });
            return false;
        default: break;
    }

    if (id >= firstUserItemId)
    {
        // The index refers to the list as it was last refreshed, and showPopup refreshes just
        // before the menu opens.
        const auto name = userNames[id - firstUserItemId];
        juce::MemoryBlock state;
        if (const auto loaded = presets.load (name, state); loaded.failed())
        {
            // A failed load leaves the processor and the shown preset as they were and reports
            // without a retry.
            showItem (shownId);
            report (loaded);
            return false;
        }
        processor.setStateInformation (state.getData(), (int) state.getSize());
        userPresetShown = name;
    }
    else
    {
        applyFactoryPreset (id - 1);
        userPresetShown = {};
    }
    // The applied state becomes the new baseline, so the name is shown unmarked.
    shownSettings = settingsNow();
    setItemEnabled (renameItemId, userPresetShown.isNotEmpty());
    setItemEnabled (deleteItemId, userPresetShown.isNotEmpty());
    showItem (id);
    showWhetherChanged();
    return true;
}

void PresetBox::openNameDialog (Naming naming, const juce::String& initialName)
{
    const juce::Component::SafePointer<PresetBox> box (this); // a dialog may answer after the editor has closed
    const bool saving = naming == Naming::save;
    askForName (saving ? "Save preset" : "Rename preset", saving ? saveLine : renameLine, initialName,
                [box, saving] (const juce::String& name)
                {
                    if (box != nullptr)
                        saving ? box->saveAs (name) : box->renameShown (name);
                });
}

void PresetBox::saveAs (const juce::String& name)
{
    // An unusable name reopens the save dialog with the raw typed text, not the normalised one.
    const auto normalised = UserPresetStore::normalisedName (name);
    if (const auto problem = UserPresetStore::problemWithName (normalised); problem.isNotEmpty())
        return report (juce::Result::fail (problem), Naming::save, name);

    const auto existing = presets.fileFor (normalised);
    // When a file already exists, its own name is kept rather than the typed spelling.
    const auto storedName = UserPresetStore::normalisedName (existing == juce::File() ? normalised : existing.getFileNameWithoutExtension());
    // The list is refreshed after every attempt; a failure then reopens the dialog.
    const auto write = [this, storedName, name]
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        const auto saved = presets.save (storedName, state);
        if (saved.wasOk())
        {
            userPresetShown = storedName;
            shownSettings = settingsNow();
        }
        refresh();
        report (saved, Naming::save, name);
    };

    // Saving over the preset being shown is how it is updated; any other preset of that name is asked about.
    if (existing != juce::File() && storedName != userPresetShown)
    {
        const juce::Component::SafePointer<PresetBox> box (this);
        askToConfirm ("Replace the preset " + quoted (storedName) + "?", "Replace", [box, write] { if (box != nullptr) write(); });
    }
    else
    {
        write();
    }
}

void PresetBox::renameShown (const juce::String& newName)
{
    // On success, the new normalised name is stored so that refresh finds it and keeps it shown.
    const auto renamed = presets.rename (userPresetShown, newName);
    if (renamed.wasOk())
        userPresetShown = UserPresetStore::normalisedName (newName);
    refresh();
    report (renamed, Naming::rename, newName);
}

void PresetBox::deleteShown()
{
    // After a successful delete the box shows Init, compared with the first start's settings.
    const auto removed = presets.remove (userPresetShown);
    if (removed.wasOk())
    {
        userPresetShown = {};
        shownId = initItemId;
        shownSettings = initSettings();
    }
    refresh();
    report (removed);
}

void PresetBox::showItem (int id)
{
    // The ID is remembered so that actions and failures can return to it.
    shownId = id;
    setSelectedId (id, juce::dontSendNotification);
}

void PresetBox::report (const juce::Result& result, Naming retry, const juce::String& typedName)
{
    // Nothing is shown on success or when no showProblem is set.
    if (result.wasOk() || ! showProblem)
        return;
    const juce::Component::SafePointer<PresetBox> box (this);
    // Once the message is closed, the same kind of name dialog opens again with the name that was
    // typed.
    showProblem (result.getErrorMessage(), [box, retry, typedName]
                 {
                     if (box != nullptr)
                         box->openNameDialog (retry, typedName);
                 });
}

void PresetBox::report (const juce::Result& result)
{
    if (result.failed() && showProblem)
        showProblem (result.getErrorMessage(), {});
}
