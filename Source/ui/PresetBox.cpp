#include "ui/PresetBox.h"

#include "PluginProcessor.h"
#include "state/FactoryPresets.h"

namespace
{
juce::String quoted (const juce::String& name) { return "\"" + name + "\""; }

void askForNameInDialog (const juce::String& title, const juce::String& initialName, std::function<void (const juce::String&)> onName)
{
    auto* window = new juce::AlertWindow (title, "The preset keeps every setting and both curves.", juce::MessageBoxIconType::NoIcon);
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

void askToConfirmInDialog (const juce::String& question, const juce::String& confirmButton, std::function<void()> onConfirm)
{
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Vesk", question, confirmButton, "Cancel", nullptr,
                                        juce::ModalCallbackFunction::create ([onConfirm] (int result)
                                                                             {
                                                                                 if (result == 1)
                                                                                     onConfirm();
                                                                             }));
}

void showProblemInDialog (const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Vesk presets", message);
}
} // namespace

PresetBox::PresetBox (VeskAudioProcessor& processorToControl, UserPresetStore storeToUse)
    : askForName (askForNameInDialog),
      askToConfirm (askToConfirmInDialog),
      showProblem (showProblemInDialog),
      applyFactoryPreset ([&processorToControl] (int index) { processorToControl.applyFactoryPreset (index); }),
      processor (processorToControl),
      presets (std::move (storeToUse))
{
    onChange = [this] { applySelection(); };
    refresh();
}

void PresetBox::showPopup()
{
    refresh(); // another instance (or the player's file manager) may have changed the folder
    PickBox::showPopup();
}

void PresetBox::refresh()
{
    clear (juce::dontSendNotification);
    const auto& factoryPresets = getVeskFactoryPresets();
    for (size_t i = 0; i < factoryPresets.size(); ++i)
        addItem (factoryPresets[i].name, (int) i + 1);

    userNames = presets.names();
    if (! userNames.isEmpty())
        addSectionHeading ("Your presets");
    for (int i = 0; i < userNames.size(); ++i)
        addItem (userNames[i], firstUserItemId + i);

    addSeparator();
    addItem ("Save preset...", saveItemId);
    addItem ("Rename preset...", renameItemId);
    addItem ("Delete preset...", deleteItemId);

    if (userPresetShown.isNotEmpty())
    {
        const int index = userNames.indexOf (userPresetShown);
        userPresetShown = index < 0 ? juce::String() : userPresetShown;
        shownId = index < 0 ? 0 : firstUserItemId + index;
    }
    setItemEnabled (renameItemId, userPresetShown.isNotEmpty());
    setItemEnabled (deleteItemId, userPresetShown.isNotEmpty());
    showItem (shownId);
}

bool PresetBox::applySelection()
{
    const int id = getSelectedId();
    if (id == 0)
        return false;

    const juce::Component::SafePointer<PresetBox> box (this); // a dialog may answer after the editor has closed
    switch (id)
    {
        case saveItemId:
            showItem (shownId);
            askForName ("Save preset", userPresetShown, [box] (const juce::String& name) { if (box != nullptr) box->saveAs (name); });
            return false;
        case renameItemId:
            showItem (shownId);
            askForName ("Rename preset", userPresetShown, [box] (const juce::String& name) { if (box != nullptr) box->renameShown (name); });
            return false;
        case deleteItemId:
            showItem (shownId);
            askToConfirm ("Delete the preset " + quoted (userPresetShown) + "?", "Delete", [box] { if (box != nullptr) box->deleteShown(); });
            return false;
        default: break;
    }

    if (id >= firstUserItemId)
    {
        const auto name = userNames[id - firstUserItemId];
        juce::MemoryBlock state;
        if (const auto loaded = presets.load (name, state); loaded.failed())
        {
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
    setItemEnabled (renameItemId, userPresetShown.isNotEmpty());
    setItemEnabled (deleteItemId, userPresetShown.isNotEmpty());
    showItem (id);
    return true;
}

void PresetBox::saveAs (const juce::String& name)
{
    const auto normalised = UserPresetStore::normalisedName (name);
    if (const auto problem = UserPresetStore::problemWithName (normalised); problem.isNotEmpty())
        return report (juce::Result::fail (problem));

    const auto existing = presets.fileFor (normalised);
    const auto storedName = UserPresetStore::normalisedName (existing == juce::File() ? normalised : existing.getFileNameWithoutExtension());
    const auto write = [this, storedName]
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        const auto saved = presets.save (storedName, state);
        if (saved.wasOk())
            userPresetShown = storedName;
        refresh();
        report (saved);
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
    const auto renamed = presets.rename (userPresetShown, newName);
    if (renamed.wasOk())
        userPresetShown = UserPresetStore::normalisedName (newName);
    refresh();
    report (renamed);
}

void PresetBox::deleteShown()
{
    const auto removed = presets.remove (userPresetShown);
    if (removed.wasOk())
    {
        userPresetShown = {};
        shownId = 0;
    }
    refresh();
    report (removed);
}

void PresetBox::showItem (int id)
{
    shownId = id;
    setSelectedId (id, juce::dontSendNotification);
}

void PresetBox::report (const juce::Result& result)
{
    if (result.failed() && showProblem)
        showProblem (result.getErrorMessage());
}
