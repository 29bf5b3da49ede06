// The preset box with the player's own presets: save, load, rename, delete, problems shown, and the
// name of what is loaded, marked once it is changed.
#include "state/FactoryPresets.h"
#include "support/ProcessorHarness.h"
#include "tools/RenderTestSupport.h"
#include "ui/PresetBox.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A preset box on a scratch folder whose dialogs are answered at once by the test, over the curves an
    editor starts with. */
class PresetBoxTest : public ::testing::Test
{
protected:
    PresetBoxTest()
    {
        for (const auto kind : { CurveKind::swell, CurveKind::shape })
            harness.processor.curves().replace (kind, curveTemplatePoints (kind, 0));
        box.showWhetherChanged();
        box.askForName = [this] (const juce::String& title, const juce::String& line, const juce::String& initialName,
                                 std::function<void (const juce::String&)> onName)
        {
            asked.add (title + ": " + initialName);
            lines.add (line);
            if (nameToGive.isNotEmpty())
                onName (nameToGive);
        };
        box.askToConfirm = [this] (const juce::String& question, const juce::String&, std::function<void()> onConfirm)
        {
            asked.add (question);
            if (confirm)
                onConfirm();
        };
        box.showProblem = [this] (const juce::String& message, std::function<void()> afterwards)
        {
            problems.add (message);
            afterProblem = afterwards;
        };
    }

    /** What a pick from the menu does. */
    void pick (int itemId) { box.pickItem (itemId); }

    void saveAs (const juce::String& name)
    {
        nameToGive = name;
        pick (PresetBox::saveItemId);
    }

    /** The texts of the enabled and disabled items, in order ("-" marks a disabled one). */
    juce::StringArray items()
    {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add ((box.isItemEnabled (box.getItemId (i)) ? "" : "-") + box.getItemText (i));
        return texts;
    }

    RenderTestSupport::ScratchFolder scratch;
    ProcessorHarness harness;
    PresetBox box { harness.processor, UserPresetStore (scratch.file ("Presets")) };
    juce::String nameToGive;
    bool confirm = true;
    juce::StringArray asked, lines, problems;
    std::function<void()> afterProblem; // what closing the last message would do
};

/** The preset box with the dialogs the player sees: real windows. */
VESK_FIXTURE_SHOWING_WINDOWS (PresetDialogWindowTest, PresetBoxTest);

juce::StringArray factoryNames()
{
    juce::StringArray names;
    for (const auto& preset : getVeskFactoryPresets())
        names.add (preset.name);
    return names;
}
} // namespace

TEST_F (PresetBoxTest, SavedPresetsAreListedBelowTheFactoryOnesAndLoadLikeThem)
{
    auto expected = factoryNames();
    expected.addArray ({ "Save preset...", "-Rename preset...", "-Delete preset..." });
    EXPECT_EQ (items(), expected);
    EXPECT_EQ (box.getText(), "Init");

    harness.processor.applyFactoryPreset (1);
    harness.set ("threshold", -45.0f);
    harness.set ("bypass", 1.0f);
    saveAs ("  My Snare ");
    EXPECT_EQ (asked, juce::StringArray ({ "Save preset: " }));
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    EXPECT_TRUE (scratch.file ("Presets/My Snare.vpreset").existsAsFile());
    EXPECT_EQ (box.getText(), "My Snare") << "the box shows the preset just saved";
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colours::white);

    expected = factoryNames();
    expected.addArray ({ "My Snare", "Save preset...", "Rename preset...", "Delete preset..." });
    EXPECT_EQ (items(), expected);

    // Something else, then the saved preset again: every setting and both curves come back, the bypass stays.
    pick (4);
    EXPECT_EQ (harness.get ("threshold"), getVeskFactoryPresets()[3].threshold);
    EXPECT_EQ (box.shownUserPreset(), "");
    harness.set ("bypass", 0.0f);
    const int versionBefore = harness.processor.curves().version();
    pick (PresetBox::firstUserItemId);
    EXPECT_EQ (harness.get ("threshold"), -45.0f);
    EXPECT_EQ (harness.get ("bypass"), 0.0f);
    EXPECT_EQ (harness.processor.curves().copy (CurveKind::shape), getVeskFactoryPresets()[1].vsPoints);
    EXPECT_EQ (harness.processor.curves().version(), versionBefore + 1);
    EXPECT_EQ (box.getText(), "My Snare");
    EXPECT_EQ (box.shownUserPreset(), "My Snare");
}

TEST_F (PresetBoxTest, RenameAndDeleteActOnTheShownPreset)
{
    saveAs ("Kick");
    saveAs ("Snare");
    asked.clear();

    nameToGive = "Big Snare";
    pick (PresetBox::renameItemId);
    EXPECT_EQ (asked, juce::StringArray ({ "Rename preset: Snare" }));
    EXPECT_EQ (box.getText(), "Big Snare");
    EXPECT_EQ (box.store().names(), juce::StringArray ({ "Big Snare", "Kick" }));

    nameToGive = "kick";
    pick (PresetBox::renameItemId);
    EXPECT_EQ (problems, juce::StringArray ({ "There is already a preset \"Kick\"." }));
    EXPECT_EQ (box.getText(), "Big Snare");

    confirm = false;
    pick (PresetBox::deleteItemId);
    EXPECT_EQ (asked[asked.size() - 1], "Delete the preset \"Big Snare\"?");
    EXPECT_TRUE (box.store().names().contains ("Big Snare"));

    confirm = true;
    pick (PresetBox::deleteItemId);
    EXPECT_EQ (box.store().names(), juce::StringArray ({ "Kick" }));
    EXPECT_EQ (box.getText(), "Init") << "the settings are still those of a first start";
    EXPECT_FALSE (box.isItemEnabled (PresetBox::deleteItemId));
}

TEST_F (PresetBoxTest, SavingOverAnotherPresetAsksFirst)
{
    harness.set ("threshold", -30.0f);
    saveAs ("Kick");
    pick (1); // "Init": no user preset shown
    harness.set ("threshold", -50.0f);

    confirm = false;
    saveAs ("KICK");
    EXPECT_EQ (asked[asked.size() - 1], "Replace the preset \"Kick\"?");
    pick (PresetBox::firstUserItemId);
    EXPECT_EQ (harness.get ("threshold"), -30.0f) << "declined: the preset is unchanged";

    // Saving the preset that is shown updates it without asking.
    harness.set ("threshold", -50.0f);
    asked.clear();
    saveAs ("Kick");
    EXPECT_EQ (asked, juce::StringArray ({ "Save preset: Kick" }));
    harness.set ("threshold", -10.0f);
    pick (1);
    pick (PresetBox::firstUserItemId);
    EXPECT_EQ (harness.get ("threshold"), -50.0f);
}

TEST_F (PresetBoxTest, BadNamesAndDamagedFilesAreShownNeverApplied)
{
    saveAs ("../Escape");
    saveAs ("Drums/Escape");
    saveAs ("Init");
    EXPECT_EQ (problems, juce::StringArray ({ "A preset name cannot start with a dot.",
                                              "A preset name cannot hold / \\ : * ? \" < > | or control characters.",
                                              "\"Init\" is a factory preset's name." }));
    EXPECT_FALSE (scratch.file ("Escape.vpreset").exists());
    EXPECT_FALSE (scratch.file ("Presets").exists());

    // A file in the folder that is no preset: picking it says why and changes nothing.
    scratch.file ("Presets").createDirectory();
    scratch.file ("Presets/Half.vpreset").replaceWithText ("VC2!garbage");
    box.refresh();
    pick (2);
    problems.clear();
    harness.set ("threshold", -33.0f);
    pick (PresetBox::firstUserItemId);
    EXPECT_EQ (problems, juce::StringArray ({ "The preset \"Half.vpreset\" cannot be loaded: the file is damaged (cut short)." }));
    EXPECT_EQ (harness.get ("threshold"), -33.0f);
    EXPECT_EQ (box.getText(), getVeskFactoryPresets()[1].name) << "the box still shows what is in force";
}

TEST_F (PresetBoxTest, ANameTypedWithSeparateAccentsIsShownAsItIsStored)
{
    const auto composed = juce::String::fromUTF8 ("Caf\xc3\xa9");
    saveAs (juce::String::fromUTF8 ("Cafe\xcc\x81"));
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    EXPECT_EQ (box.store().names(), juce::StringArray ({ composed }));
    EXPECT_EQ (box.shownUserPreset(), composed);
    EXPECT_EQ (box.getText(), composed);

    nameToGive = juce::String::fromUTF8 ("Ne\xcc\x81o");
    pick (PresetBox::renameItemId);
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    EXPECT_EQ (box.shownUserPreset(), juce::String::fromUTF8 ("N\xc3\xa9o"));
    EXPECT_EQ (box.getText(), juce::String::fromUTF8 ("N\xc3\xa9o"));
}

TEST_F (PresetBoxTest, TheLoadedPresetIsMarkedWhileASettingItSetsOrACurveDiffersFromIt)
{
    struct Case
    {
        const char* parameterID;
        float value;
        bool marks;
    };
    // What a preset sets, even to the same value for every preset (the knee), counts; what presets leave
    // alone (the routing, the latency, the song's tempo and note values, the hits' chance) does not.
    const Case cases[] = { { "threshold", -45.0f, true }, { "knee", 0.5f, true },         { "rsLength", 900.0f, true },
                           { "vsPreset", 4.0f, true },    { "outputGain", -3.0f, true },  { "latencyMode", 2.0f, false },
                           { "bypass", 1.0f, false },     { "triggerSource", 1.0f, false }, { "rsSync", 3.0f, false },
                           { "vsSync", 3.0f, false },     { "ownTempo", 90.0f, false },   { "probability", 0.5f, false },
                           { "mutation", 0.5f, false } };
    for (const auto preset : { PresetBox::initItemId, 4 })
    {
        const juce::String name (getVeskFactoryPresets()[(size_t) preset - 1].name);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (name + ", " + c.parameterID);
            pick (preset); // picked again, it brings its settings back
            ASSERT_EQ (box.getText(), name);
            harness.set (c.parameterID, c.value);
            box.showWhetherChanged();
            EXPECT_EQ (box.getText(), c.marks ? name + PresetBox::changedNote : name);
        }
    }

    // A curve counts as it is, and a curve back as the preset has it is no change.
    const auto kickShape = getVeskFactoryPresets()[3].vsPoints;
    harness.processor.curves().replace (CurveKind::shape, curveTemplatePoints (CurveKind::shape, 1));
    box.showWhetherChanged();
    EXPECT_EQ (box.getText(), "Kick Pumper *");
    harness.processor.curves().replace (CurveKind::shape, kickShape);
    box.showWhetherChanged();
    EXPECT_EQ (box.getText(), "Kick Pumper");

    // The menu lists the plain name; the mark is only shown.
    harness.set ("threshold", -45.0f);
    box.showWhetherChanged();
    EXPECT_EQ (box.plainItemText (4), "Kick Pumper");
    EXPECT_EQ (box.getSelectedId(), 4);
}

TEST_F (PresetBoxTest, APlayersPresetIsMarkedOnceChangedSinceItWasSavedOrLoaded)
{
    harness.set ("threshold", -45.0f);
    box.showWhetherChanged();
    EXPECT_EQ (box.getText(), "Init *");
    saveAs ("Mine");
    EXPECT_EQ (box.getText(), "Mine");

    harness.set ("threshold", -40.0f);
    box.showWhetherChanged();
    EXPECT_EQ (box.getText(), "Mine *");
    pick (PresetBox::firstUserItemId);
    EXPECT_EQ (box.getText(), "Mine");
    EXPECT_EQ (harness.get ("threshold"), -45.0f);

    // Saved again with a change, it is the preset as saved; renamed, it keeps no mark.
    harness.set ("sensitivity", 0.9f);
    saveAs ("Mine");
    EXPECT_EQ (box.getText(), "Mine");
    nameToGive = "Yours";
    pick (PresetBox::renameItemId);
    EXPECT_EQ (box.getText(), "Yours");

    // Deleted: "Init" is shown again, marked, as the settings are not Init's.
    pick (PresetBox::deleteItemId);
    EXPECT_EQ (box.getText(), "Init *");
    pick (PresetBox::initItemId);
    EXPECT_EQ (box.getText(), "Init");
}

TEST_F (PresetBoxTest, AfterAProblemWithTheNameTheDialogComesBackWithTheNameTyped)
{
    saveAs ("../Escape");
    EXPECT_EQ (problems, juce::StringArray ({ "A preset name cannot start with a dot." }));
    ASSERT_TRUE (afterProblem);
    nameToGive = {}; // this time the player cancels
    afterProblem();
    EXPECT_EQ (asked, juce::StringArray ({ "Save preset: ", "Save preset: ../Escape" }));

    saveAs ("Kick");
    saveAs ("Snare");
    asked.clear();
    nameToGive = "kick";
    pick (PresetBox::renameItemId);
    EXPECT_EQ (problems[problems.size() - 1], "There is already a preset \"Kick\".");
    nameToGive = {};
    afterProblem();
    EXPECT_EQ (asked, juce::StringArray ({ "Rename preset: Snare", "Rename preset: kick" }));

    // Each dialog has its own line.
    EXPECT_EQ (lines, juce::StringArray ({ PresetBox::saveLine, PresetBox::saveLine, PresetBox::saveLine, PresetBox::saveLine,
                                           PresetBox::renameLine, PresetBox::renameLine }));
}

namespace
{
/** The alert window that is modal now, once one other than `previous` is (or nullptr after two seconds). */
juce::AlertWindow* nextDialog (const juce::AlertWindow* previous = nullptr)
{
    const auto modalDialog = [] { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()); };
    pumpMessagesUntil (2000.0, [&] { return modalDialog() != nullptr && modalDialog() != previous; });
    auto* dialog = modalDialog();
    return dialog != previous ? dialog : nullptr;
}

/** A key pressed in a window (a dialog's own keyPressed is not public). */
bool press (juce::Component& window, const juce::KeyPress& key) { return window.keyPressed (key); }

void type (juce::Component& editor, const juce::String& text)
{
    for (auto character : text)
        editor.keyPressed (juce::KeyPress (character, {}, character));
}
} // namespace

TEST_F (PresetDialogWindowTest, ABadNameTypedComesBackInTheDialogOnceTheMessageIsClosed)
{
    PresetBox withDialogs { harness.processor, UserPresetStore (scratch.file ("Presets")) };
    withDialogs.setSelectedId (PresetBox::saveItemId, juce::sendNotificationSync);
    auto* dialog = nextDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isOnDesktop());
    EXPECT_EQ (dialog->getDescription(), juce::String ("Save preset. ") + PresetBox::saveLine);
    ASSERT_NE (dialog->getTextEditor ("name"), nullptr);
    type (*dialog->getTextEditor ("name"), "Drums/Kick");
    EXPECT_TRUE (press (*dialog, juce::KeyPress (juce::KeyPress::returnKey)));

    auto* message = nextDialog (dialog);
    ASSERT_NE (message, nullptr);
    EXPECT_TRUE (message->getDescription().contains ("cannot hold")) << message->getDescription();
    EXPECT_EQ (message->getTextEditor ("name"), nullptr);
    EXPECT_TRUE (press (*message, juce::KeyPress (juce::KeyPress::returnKey))); // its only button: OK

    auto* again = nextDialog (message);
    ASSERT_NE (again, nullptr);
    ASSERT_NE (again->getTextEditor ("name"), nullptr);
    EXPECT_EQ (again->getTextEditorContents ("name"), "Drums/Kick");
    EXPECT_EQ (again->getName(), "Save preset");
    EXPECT_TRUE (press (*again, juce::KeyPress (juce::KeyPress::escapeKey)));
    pumpMessagesUntil (2000.0, [] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
    EXPECT_FALSE (scratch.file ("Presets").exists());
}

TEST_F (PresetDialogWindowTest, TheRenameDialogSaysOnlyTheNameChanges)
{
    saveAs ("Kick");
    PresetBox withDialogs { harness.processor, UserPresetStore (scratch.file ("Presets")) };
    withDialogs.setSelectedId (PresetBox::firstUserItemId, juce::sendNotificationSync);
    withDialogs.setSelectedId (PresetBox::renameItemId, juce::sendNotificationSync);
    auto* dialog = nextDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getDescription(), juce::String ("Rename preset. ") + PresetBox::renameLine);
    EXPECT_NE (juce::String (PresetBox::renameLine), PresetBox::saveLine);
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Kick");
    EXPECT_TRUE (press (*dialog, juce::KeyPress (juce::KeyPress::escapeKey)));
    pumpMessagesUntil (2000.0, [] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
    EXPECT_EQ (box.store().names(), juce::StringArray ({ "Kick" }));
}
