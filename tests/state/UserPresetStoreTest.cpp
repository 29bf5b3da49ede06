#include "state/FactoryPresets.h"
#include "state/UserPresetStore.h"
#include "support/ProcessorHarness.h"
#include "tools/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
using RenderTestSupport::ScratchFolder;

juce::MemoryBlock stateOf (VeskAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

/** A state block (the "VC2!" envelope) around any text. */
juce::MemoryBlock envelope (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** Every file and folder under `root`, hidden ones too, as paths relative to it. */
juce::StringArray everythingUnder (const juce::File& root)
{
    juce::StringArray paths;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
        paths.add (entry.getFile().getRelativePathFrom (root));
    paths.sort (false);
    return paths;
}

class UserPresetStoreTest : public ::testing::Test
{
protected:
    ScratchFolder scratch;
    UserPresetStore store { scratch.file ("data/Vesk/Presets") };
};
} // namespace

TEST_F (UserPresetStoreTest, NamesFromUsersNeverReachOutsideTheFolder)
{
    const char* refused[] = { "",       "   ",      "..",         "../outside", "a/b",      "/etc/passwd", "a\\b",   ".hidden", "tab\there",
                              "new\nline", "what?", "c:drive", "star*", "Init", "kick PUMPER", "pipe|d", "<angle>", "quote\"d" };
    for (const auto* name : refused)
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (UserPresetStore::problemWithName (name).isNotEmpty());
        EXPECT_TRUE (store.save (name, juce::MemoryBlock ("x", 1)).failed());
    }
    const juce::String tooLong = juce::String::repeatedString ("a", UserPresetStore::longestName + 1);
    EXPECT_TRUE (store.save (tooLong, juce::MemoryBlock ("x", 1)).failed());
    EXPECT_TRUE (everythingUnder (scratch.folder()).isEmpty()) << everythingUnder (scratch.folder()).joinIntoString (", ");

    // Dots inside a name, digits, spaces and non-ASCII letters are fine; surrounding spaces are dropped.
    ProcessorHarness harness;
    const auto umlaut = juce::String::fromUTF8 ("Überkick ♪");
    const auto longest = juce::String::repeatedString ("b", UserPresetStore::longestName);
    for (const auto& name : { juce::String ("Snare v2.1"), juce::String ("808"), umlaut, longest })
        EXPECT_TRUE (store.save (name, stateOf (harness.processor)).wasOk()) << name;
    EXPECT_TRUE (store.save ("  Room  ", stateOf (harness.processor)).wasOk());
    juce::StringArray expected;
    for (const auto& name : { juce::String ("808"), longest, juce::String ("Room"), juce::String ("Snare v2.1"), umlaut })
        expected.add (name);
    EXPECT_EQ (store.names().joinIntoString ("|"), expected.joinIntoString ("|")); // sorted ignoring case
    EXPECT_TRUE (store.folder().getChildFile ("Room.vpreset").existsAsFile());
    EXPECT_EQ (store.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 5); // nothing left beside them
}

TEST_F (UserPresetStoreTest, APresetRestoresEveryParameterAndBothCurvesButNotTheBypass)
{
    ProcessorHarness saved;
    saved.processor.applyFactoryPreset (1); // drawn curves of its own
    saved.set ("threshold", -40.0f);
    saved.set ("rsDirection", 2.0f);
    saved.set ("latencyMode", 1.0f);
    saved.set ("bypass", 1.0f);
    ASSERT_TRUE (store.save ("Snare Room", stateOf (saved.processor)).wasOk());

    ProcessorHarness loaded;
    loaded.processor.applyFactoryPreset (3);
    juce::MemoryBlock state;
    ASSERT_TRUE (store.load ("snare room", state).wasOk()); // names match in any case
    loaded.processor.setStateInformation (state.getData(), (int) state.getSize());

    for (auto* parameter : saved.processor.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID;
        if (id != "bypass")
            EXPECT_EQ (loaded.get (id.toRawUTF8()), saved.get (id.toRawUTF8())) << id;
    }
    EXPECT_EQ (loaded.get ("bypass"), 0.0f) << "loading a preset never bypasses the effect";
    EXPECT_EQ (loaded.processor.curves().copy (CurveKind::swell), saved.processor.curves().copy (CurveKind::swell));
    EXPECT_EQ (loaded.processor.curves().copy (CurveKind::shape), saved.processor.curves().copy (CurveKind::shape));

    // And never un-bypasses it either.
    loaded.set ("bypass", 1.0f);
    ASSERT_TRUE (store.load ("Snare Room", state).wasOk());
    loaded.processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (loaded.get ("bypass"), 1.0f);
}

TEST_F (UserPresetStoreTest, ALoadedPresetsCurvesAreHeardAtOnceWithNoEditorOpen)
{
    // The saved curves differ from their templates' formulas, so only the drawn curves give this output.
    ProcessorHarness saved;
    saved.processor.applyFactoryPreset (4);
    saved.set ("rsMix", 1.0f);
    ASSERT_TRUE (store.save ("Bus", stateOf (saved.processor)).wasOk());

    ProcessorHarness loaded;
    loaded.prepare();
    juce::MemoryBlock state;
    ASSERT_TRUE (store.load ("Bus", state).wasOk());
    loaded.processor.setStateInformation (state.getData(), (int) state.getSize());

    saved.prepare();
    std::vector<float> hits (48000 * 3, 0.0f);
    for (int hit : { 24000, 72000, 120000 })
        for (int i = 0; i < 200; ++i)
            hits[(size_t) (hit + i)] = 0.8f * std::sin ((float) i * 0.3f) * (1.0f - (float) i / 200.0f);
    const auto expected = saved.renderMono (hits);
    const auto heard = loaded.renderMono (hits);
    EXPECT_EQ (heard, expected);

    // The same parameters without the drawn curves play the templates' formulas and sound different.
    auto withoutCurves = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    withoutCurves->deleteAllChildElementsWithTagName ("CustomCurves");
    juce::MemoryBlock parametersOnly;
    juce::AudioProcessor::copyXmlToBinary (*withoutCurves, parametersOnly);
    ProcessorHarness templatesOnly;
    templatesOnly.prepare();
    templatesOnly.processor.setStateInformation (parametersOnly.getData(), (int) parametersOnly.getSize());
    EXPECT_NE (templatesOnly.renderMono (hits), expected) << "the input must show the curves, or this test checks nothing";
}

TEST_F (UserPresetStoreTest, SavingReplacesWholeFilesAndLeavesNoTemporaryBehind)
{
    ProcessorHarness harness;
    ASSERT_TRUE (store.save ("Kick", stateOf (harness.processor)).wasOk());
    harness.set ("threshold", -50.0f);
    ASSERT_TRUE (store.save ("KICK", stateOf (harness.processor)).wasOk()); // the same preset, any case

    EXPECT_EQ (everythingUnder (store.folder()), juce::StringArray ({ "Kick.vpreset" }));
    juce::MemoryBlock file;
    ASSERT_TRUE (store.folder().getChildFile ("Kick.vpreset").loadFileAsData (file));
    EXPECT_EQ (file, stateOf (harness.processor)) << "a preset file is the processor's state block, byte for byte";

    // What a save cut short by a crash leaves (a hidden temporary) is neither listed nor loaded.
    store.folder().getChildFile (".Snare.vpreset.partial").replaceWithText ("VC2!");
    EXPECT_EQ (store.names(), juce::StringArray ({ "Kick" }));

    // A preset folder that is a file: the save says so.
    const UserPresetStore blocked (scratch.file ("Kick.vpreset"));
    scratch.file ("Kick.vpreset").replaceWithText ("in the way");
    EXPECT_TRUE (blocked.save ("Snare", stateOf (harness.processor)).getErrorMessage().startsWith ("Cannot create the preset folder"));
}

TEST_F (UserPresetStoreTest, DamagedAndForeignFilesGiveAClearMessage)
{
    ProcessorHarness harness;
    const auto good = stateOf (harness.processor);
    juce::MemoryBlock cutShort (good.getData(), good.getSize() / 2);
    juce::MemoryBlock runOn (good);
    runOn.append ("<x/>", 4);
    juce::MemoryBlock notText (good);
    static_cast<char*> (notText.getData())[40] = (char) 0xff;

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* expectedReason;
    };
    const Case cases[] = {
        { "Empty", {}, "it is not a Vesk preset file" },
        { "Text", juce::MemoryBlock ("threshold=-20\n", 14), "it is not a Vesk preset file" },
        { "Cut Short", cutShort, "the file is damaged (cut short)" },
        { "Run On", runOn, "the file is damaged (it does not end where its header says)" },
        { "Not Text", notText, "the file is damaged (not text)" },
        { "Not XML", envelope ("threshold=-20"), "the file is damaged (not well-formed XML)" },
        { "Other Plugin", envelope ("<OtherPluginState gain=\"1\"/>"), "it holds no Vesk state (its root is <OtherPluginState>)" },
        { "No Parameters", envelope ("<VeskState><CustomCurves/></VeskState>"), "it holds no Vesk state" },
    };
    store.folder().createDirectory();
    for (const auto& c : cases)
    {
        const auto file = store.folder().getChildFile (juce::String (c.name) + ".vpreset");
        // (JUCE deletes a file that is replaced with no data.)
        ASSERT_TRUE (c.bytes.isEmpty() ? file.create().wasOk() : file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        ASSERT_TRUE (file.existsAsFile());
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock state ("stale", 5);
        const auto result = store.load (c.name, state);
        ASSERT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().startsWith ("The preset \"" + juce::String (c.name) + ".vpreset\" cannot be loaded: "))
            << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().contains (c.expectedReason)) << result.getErrorMessage();
        EXPECT_EQ (state.getSize(), 0u);
    }

    juce::MemoryBlock state;
    EXPECT_EQ (store.load ("Nothing Here", state).getErrorMessage(), "There is no preset \"Nothing Here\".");
    EXPECT_EQ (store.names().size(), (int) std::size (cases)) << "damaged files stay listed, so the player sees why they do not load";
}

TEST_F (UserPresetStoreTest, CorruptedCopiesOfAPresetLoadWholeOrNotAtAll)
{
    ProcessorHarness harness;
    harness.processor.applyFactoryPreset (2);
    const auto good = stateOf (harness.processor);
    ASSERT_TRUE (store.save ("Copy", good).wasOk());
    const auto file = store.folder().getChildFile ("Copy.vpreset");

    // Cut short anywhere, or a few bytes overwritten anywhere (the sanitizer build runs this too).
    juce::Random random (16);
    for (int trial = 0; trial < 300; ++trial)
    {
        juce::MemoryBlock damaged (good);
        if (trial % 2 == 0)
            damaged.setSize ((size_t) random.nextInt ((int) good.getSize()));
        else
            for (int flips = 1 + random.nextInt (4); --flips >= 0;)
                static_cast<char*> (damaged.getData())[random.nextInt ((int) damaged.getSize())] = (char) random.nextInt (256);
        ASSERT_TRUE (damaged.isEmpty() ? file.replaceWithText ({}) : file.replaceWithData (damaged.getData(), damaged.getSize()));

        juce::MemoryBlock state;
        const auto result = store.load ("Copy", state);
        if (result.failed())
        {
            EXPECT_TRUE (result.getErrorMessage().startsWith ("The preset \"Copy.vpreset\" cannot be loaded: ")) << result.getErrorMessage();
            EXPECT_EQ (state.getSize(), 0u);
            continue;
        }
        // Whatever loads is a whole state the processor takes (a flipped digit is still a value).
        VeskAudioProcessor processor;
        const int versionBefore = processor.curves().version();
        processor.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (processor.curves().version(), versionBefore + 1) << "trial " << trial;
    }
}

TEST_F (UserPresetStoreTest, RenameAndDelete)
{
    ProcessorHarness harness;
    for (const char* name : { "Kick", "Snare" })
        ASSERT_TRUE (store.save (name, stateOf (harness.processor)).wasOk());

    EXPECT_EQ (store.rename ("Kick", "snare").getErrorMessage(), "There is already a preset \"Snare\".");
    EXPECT_EQ (store.rename ("Kick", "../Kick").getErrorMessage(), UserPresetStore::problemWithName ("../Kick"));
    EXPECT_EQ (store.rename ("Tom", "Floor Tom").getErrorMessage(), "There is no preset \"Tom\".");
    EXPECT_EQ (store.names(), juce::StringArray ({ "Kick", "Snare" }));

    EXPECT_TRUE (store.rename ("Kick", "kick").wasOk()); // a change of case only
    EXPECT_TRUE (store.rename ("kick", "Big Kick").wasOk());
    EXPECT_EQ (store.names(), juce::StringArray ({ "Big Kick", "Snare" }));
    juce::MemoryBlock state;
    EXPECT_TRUE (store.load ("Big Kick", state).wasOk());

    EXPECT_TRUE (store.remove ("snare").wasOk());
    EXPECT_EQ (store.remove ("Snare").getErrorMessage(), "There is no preset \"Snare\".");
    EXPECT_EQ (everythingUnder (store.folder()), juce::StringArray ({ "Big Kick.vpreset" }));
}

TEST (UserPresetStore, TheFolderFollowsTheXdgDataHome)
{
    const auto* previous = std::getenv ("XDG_DATA_HOME");
    const std::string kept = previous != nullptr ? previous : "";
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    struct Case
    {
        const char* value; // nullptr: unset
        juce::File expected;
    };
    const Case cases[] = {
        { "/srv/data", juce::File ("/srv/data/Vesk/Presets") },
        { "", home.getChildFile (".local/share/Vesk/Presets") },
        { "relative/data", home.getChildFile (".local/share/Vesk/Presets") }, // not absolute: ignored
        { nullptr, home.getChildFile (".local/share/Vesk/Presets") },
    };
    for (const auto& c : cases)
    {
        if (c.value != nullptr)
            setenv ("XDG_DATA_HOME", c.value, 1);
        else
            unsetenv ("XDG_DATA_HOME");
        EXPECT_EQ (UserPresetStore::defaultFolder(), c.expected) << (c.value != nullptr ? c.value : "(unset)");
    }

    if (previous != nullptr)
        setenv ("XDG_DATA_HOME", kept.c_str(), 1);
    else
        unsetenv ("XDG_DATA_HOME");
}
