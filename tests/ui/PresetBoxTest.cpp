// The preset box with the player's own presets: save, load, rename, delete, and problems shown.
#include "state/FactoryPresets.h"
#include "support/ProcessorHarness.h"
#include "tools/RenderTestSupport.h"
#include "ui/PresetBox.h"

#include <gtest/gtest.h>

namespace
{
/** A preset box on a scratch folder whose dialogs are answered at once by the test. */
class PresetBoxTest : public ::testing::Test
{
protected:
    PresetBoxTest()
    {
        box.askForName = [this] (const juce::String& title, const juce::String& initialName, std::function<void (const juce::String&)> onName)
        {
            asked.add (title + ": " + initialName);
            if (nameToGive.isNotEmpty())
                onName (nameToGive);
        };
        box.askToConfirm = [this] (const juce::String& question, const juce::String&, std::function<void()> onConfirm)
        {
            asked.add (question);
            if (confirm)
                onConfirm();
        };
        box.showProblem = [this] (const juce::String& message) { problems.add (message); };
    }

    void pick (int itemId) { box.setSelectedId (itemId, juce::sendNotificationSync); }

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
    juce::StringArray asked, problems;
};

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
    EXPECT_EQ (box.getText(), "");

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
    EXPECT_EQ (box.getText(), "") << "nothing shown: the box reads \"Preset\"";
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
