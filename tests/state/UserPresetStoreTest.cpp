/*
 * Tests UserPresetStore, which keeps each preset as a .vpreset file in one folder, holding a
 * processor's state block byte for byte. Helpers build states (stateOf, stateWithLongCurve), wrap
 * any text in the state envelope (envelope) and list everything under a folder (everythingUnder).
 * The fixture gives each test a store inside a fresh ScratchFolder. The tests cover the rules for
 * names, matching in any case and in either composition form, restoring presets into processors,
 * whole-file replacement under concurrent saves and a full disk, clear messages for damaged,
 * foreign or non-regular files, rename and remove, and the default folder under XDG_DATA_HOME.
 */
#include "state/FactoryPresets.h"
#include "state/UserPresetStore.h"
#include "support/Deadline.h"
#include "support/FileSizeLimit.h"
#include "support/ProcessorHarness.h"
#include "tools/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
using RenderTestSupport::bytesOf;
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
    // The header is a magic number followed by the text's length in UTF-8 bytes, not characters;
    // the text and a terminating zero byte follow, so tests can wrap text that is not XML at all.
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
    // Sorted case-sensitively, so the result compares equal to fixed lists.
    paths.sort (false);
    return paths;
}

/** A state whose drawn swell curve has `pointCount` points: a preset several times the usual size. */
juce::MemoryBlock stateWithLongCurve (int pointCount)
{
    ProcessorHarness harness;
    CurvePoints points;
    // x runs evenly from 0 to 1 and y swings between 0.1 and 0.9. pointCount must be at least 2,
    // since pointCount - 1 is a divisor; with 300 points, x steps by 1/299.
    for (int i = 0; i < pointCount; ++i)
        points.emplace_back ((float) i / (float) (pointCount - 1), 0.5f + 0.4f * std::sin ((float) i * 0.1f));
    harness.processor.curves().replace (CurveKind::swell, points);
    return stateOf (harness.processor);
}

class UserPresetStoreTest : public ::testing::Test
{
protected:
    ScratchFolder scratch;
    // scratch is declared first, so it exists when the store's path is taken from it. The store
    // does not create its folder up front: tests below find the folder absent after refused saves.
    UserPresetStore store { scratch.file ("data/Vesk/Presets") };
};
} // namespace

TEST_F (UserPresetStoreTest, NamesFromUsersNeverReachOutsideTheFolder)
{
    // Refused: empty or blank names, dot-dot, path separators of either kind, a leading dot,
    // control characters, characters Windows reserves in file names, a drive colon, and Init,
    // which a later test names as a factory preset.
    const char* refused[] = { "",       "   ",      "..",         "../outside", "a/b",      "/etc/passwd", "a\\b",   ".hidden", "tab\there",
                              "new\nline", "what?", "c:drive", "star*", "Init", "kick PUMPER", "pipe|d", "<angle>", "quote\"d" };
    for (const auto* name : refused)
    {
        SCOPED_TRACE (name);
        // problemWithName gives the reason as text, empty when the name is fine, and save refuses
        // such a name.
        EXPECT_TRUE (UserPresetStore::problemWithName (name).isNotEmpty());
        EXPECT_TRUE (store.save (name, juce::MemoryBlock ("x", 1)).failed());
    }
    // One letter over longestName is refused; exactly longestName is accepted below.
    const juce::String tooLong = juce::String::repeatedString ("a", UserPresetStore::longestName + 1);
    EXPECT_TRUE (store.save (tooLong, juce::MemoryBlock ("x", 1)).failed());
    // A refused save creates nothing, not even the folder.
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
    // The expected order puts the digits first and the name starting with Ü last, after every
    // ASCII letter.
    EXPECT_EQ (store.names().joinIntoString ("|"), expected.joinIntoString ("|")); // sorted ignoring case
    EXPECT_TRUE (store.folder().getChildFile ("Room.vpreset").existsAsFile());
    // Five presets and no sixth entry: saving leaves no temporary files beside them.
    EXPECT_EQ (store.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 5); // nothing left beside them
}

TEST_F (UserPresetStoreTest, APresetRestoresEveryParameterAndBothCurvesButNotTheBypass)
{
    ProcessorHarness saved;
    saved.processor.applyFactoryPreset (1); // drawn curves of its own
    saved.set ("threshold", -40.0f);
    saved.set ("rsDirection", 2.0f);
    saved.set ("latencyMode", 1.0f);
    // bypass is saved as on, yet the load below must leave it off.
    saved.set ("bypass", 1.0f);
    ASSERT_TRUE (store.save ("Snare Room", stateOf (saved.processor)).wasOk());

    ProcessorHarness loaded;
    loaded.processor.applyFactoryPreset (3);
    juce::MemoryBlock state;
    // Loading by the name in another case finds the file saved as Snare Room.
    ASSERT_TRUE (store.load ("snare room", state).wasOk()); // names match in any case
    loaded.processor.setStateInformation (state.getData(), (int) state.getSize());

    // dynamic_cast to a reference throws std::bad_cast if a parameter is not ranged, so the test
    // fails rather than skipping that parameter.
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
    // With the first load, this shows a restore leaves bypass wherever the loading processor
    // already had it.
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
    // prepare comes before the restore here, so the drawn curves must take effect in a processor
    // that is already prepared and has no editor.
    loaded.prepare();
    juce::MemoryBlock state;
    ASSERT_TRUE (store.load ("Bus", state).wasOk());
    loaded.processor.setStateInformation (state.getData(), (int) state.getSize());

    // saved is prepared only now, after its state was taken; both processors render the same
    // input.
    saved.prepare();
    // 144000 samples, with hits at 24000, 72000 and 120000, each 48000 apart.
    std::vector<float> hits (48000 * 3, 0.0f);
    // Each hit is 200 samples of a sine advancing 0.3 radians per sample, fading linearly from 0.8
    // toward 0.
    for (int hit : { 24000, 72000, 120000 })
        for (int i = 0; i < 200; ++i)
            hits[(size_t) (hit + i)] = 0.8f * std::sin ((float) i * 0.3f) * (1.0f - (float) i / 200.0f);
    const auto expected = saved.renderMono (hits);
    const auto heard = loaded.renderMono (hits);
    // Exact equality: the loaded processor must give the very samples of the one the preset was
    // saved from.
    EXPECT_EQ (heard, expected);

    // The same parameters without the drawn curves play the templates' formulas and sound different.
    auto withoutCurves = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    // The preset's XML with every CustomCurves element removed and wrapped again by JUCE's writer
    // keeps every parameter but no drawn curves.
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

    // Only Kick.vpreset remains: the second save replaced the file under the first save's spelling
    // and left nothing else.
    EXPECT_EQ (everythingUnder (store.folder()), juce::StringArray ({ "Kick.vpreset" }));
    juce::MemoryBlock file;
    ASSERT_TRUE (store.folder().getChildFile ("Kick.vpreset").loadFileAsData (file));
    EXPECT_EQ (file, stateOf (harness.processor)) << "a preset file is the processor's state block, byte for byte";

    // What a save cut short by a crash leaves (a hidden temporary) is neither listed nor loaded.
    store.folder().getChildFile (".vesk-partial-0123abcd").replaceWithText ("VC2!");
    // names() skips the hidden file, so a leftover never shows up as a preset.
    EXPECT_EQ (store.names(), juce::StringArray ({ "Kick" }));

    // A preset folder that is a file: the save says so.
    const UserPresetStore blocked (scratch.file ("Kick.vpreset"));
    // A file takes the store's folder path after the store was made, so creating the folder on
    // save must fail.
    scratch.file ("Kick.vpreset").replaceWithText ("in the way");
    EXPECT_TRUE (blocked.save ("Snare", stateOf (harness.processor)).getErrorMessage().startsWith ("Cannot create the preset folder"));
}

TEST_F (UserPresetStoreTest, DamagedAndForeignFilesGiveAClearMessage)
{
    ProcessorHarness harness;
    const auto good = stateOf (harness.processor);
    // Half the bytes: the header promises more text than follows.
    juce::MemoryBlock cutShort (good.getData(), good.getSize() / 2);
    juce::MemoryBlock runOn (good);
    // Extra XML after the text the header counts.
    runOn.append ("<x/>", 4);
    juce::MemoryBlock notText (good);
    // Byte 40 lies past the eight-byte header, inside the text, and a 0xff byte never occurs in
    // valid UTF-8.
    static_cast<char*> (notText.getData())[40] = (char) 0xff;

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* expectedReason;
    };
    // Each reason is checked as part of the message. Empty and plain-text files are not preset
    // files at all; a sound envelope around other content gives damaged XML, a foreign root named
    // in the message, or a VeskState with no parameters.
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
        // state starts non-empty, so the check below shows that a failed load empties it.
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
    // The fixed seed of 16 makes the 300 trials the same on every run.
    for (int trial = 0; trial < 300; ++trial)
    {
        juce::MemoryBlock damaged (good);
        // nextInt gives 0 up to size - 1, so each even trial truncates the copy, possibly to
        // nothing. Odd trials overwrite one to four random positions with random values; a new
        // value can equal the old byte, so some copies stay intact.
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
        // A load that succeeds must restore fully: the curve version goes up by exactly one.
        EXPECT_EQ (processor.curves().version(), versionBefore + 1) << "trial " << trial;
    }
}

TEST_F (UserPresetStoreTest, RenameAndDelete)
{
    ProcessorHarness harness;
    for (const char* name : { "Kick", "Snare" })
        ASSERT_TRUE (store.save (name, stateOf (harness.processor)).wasOk());

    // Renaming onto another preset spelled in another case is refused, and the message names the
    // existing preset as it is spelled.
    EXPECT_EQ (store.rename ("Kick", "snare").getErrorMessage(), "There is already a preset \"Snare\".");
    // A bad new name gives exactly the text problemWithName gives for it.
    EXPECT_EQ (store.rename ("Kick", "../Kick").getErrorMessage(), UserPresetStore::problemWithName ("../Kick"));
    EXPECT_EQ (store.rename ("Tom", "Floor Tom").getErrorMessage(), "There is no preset \"Tom\".");
    EXPECT_EQ (store.names(), juce::StringArray ({ "Kick", "Snare" }));

    EXPECT_TRUE (store.rename ("Kick", "kick").wasOk()); // a change of case only
    EXPECT_TRUE (store.rename ("kick", "Big Kick").wasOk());
    EXPECT_EQ (store.names(), juce::StringArray ({ "Big Kick", "Snare" }));
    juce::MemoryBlock state;
    EXPECT_TRUE (store.load ("Big Kick", state).wasOk());

    // remove matches in any case too; the second call finds nothing.
    EXPECT_TRUE (store.remove ("snare").wasOk());
    EXPECT_EQ (store.remove ("Snare").getErrorMessage(), "There is no preset \"Snare\".");
    EXPECT_EQ (everythingUnder (store.folder()), juce::StringArray ({ "Big Kick.vpreset" }));
}

TEST (UserPresetStore, TheFolderFollowsTheXdgDataHome)
{
    const auto* previous = std::getenv ("XDG_DATA_HOME");
    // getenv's result may be overwritten by the setenv calls below, so its text is copied first,
    // and previous is only compared with null afterwards.
    const std::string kept = previous != nullptr ? previous : "";
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    struct Case
    {
        const char* value; // nullptr: unset
        juce::File expected;
    };
    // Only an absolute value is used; empty, relative and unset all fall back to .local/share
    // under the home folder.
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
        // EXPECT rather than ASSERT, so a failing case still reaches the restore of the variable
        // below.
        EXPECT_EQ (UserPresetStore::defaultFolder(), c.expected) << (c.value != nullptr ? c.value : "(unset)");
    }

    if (previous != nullptr)
        setenv ("XDG_DATA_HOME", kept.c_str(), 1);
    else
        unsetenv ("XDG_DATA_HOME");
}

TEST_F (UserPresetStoreTest, TwoSavesOfOneNameAtOnceLeaveAWholePresetThatEveryLoadFinds)
{
    // Two instances saving "Kick" at once, each its own state, while a third loads it.
    ProcessorHarness first, second;
    second.processor.applyFactoryPreset (2);
    // The two states differ in size because the second carries a 300-point swell curve, so a load
    // that mixed them or caught a partial write would match neither.
    const juce::MemoryBlock states[] = { stateOf (first.processor), stateWithLongCurve (300) };
    juce::MemoryBlock loadedStates[2]; // what a load gives for each (the bypass left out)
    for (int i : { 0, 1 })
    {
        // Each state is saved and loaded once on its own first, to learn what a load of it gives.
        ASSERT_TRUE (store.save ("Kick", states[i]).wasOk());
        ASSERT_TRUE (store.load ("Kick", loadedStates[i]).wasOk());
    }

    constexpr int savesEach = 100;
    // savers counts the threads still saving; each lowers it when done, which ends the load loop.
    std::atomic<int> savers { 2 }, failedSaves { 0 };
    const auto saveRepeatedly = [&] (const juce::MemoryBlock& state)
    {
        for (int i = 0; i < savesEach; ++i)
            if (store.save ("Kick", state).failed())
                ++failedSaves;
        --savers;
    };
    // std::cref hands each thread a reference to its state rather than a copy.
    std::thread savingFirst (saveRepeatedly, std::cref (states[0])), savingSecond (saveRepeatedly, std::cref (states[1]));

    int loads = 0;
    juce::StringArray loadProblems;
    // Loads run for as long as either thread is saving; every one must succeed and give one of the
    // two whole states.
    while (savers.load() > 0)
    {
        juce::MemoryBlock state;
        const auto loaded = store.load ("Kick", state);
        ++loads;
        if (loaded.failed())
            loadProblems.add (loaded.getErrorMessage());
        else if (state != loadedStates[0] && state != loadedStates[1])
            loadProblems.add ("a load gave neither whole state");
    }
    savingFirst.join();
    savingSecond.join();

    EXPECT_EQ (failedSaves.load(), 0);
    EXPECT_TRUE (loadProblems.isEmpty()) << loadProblems.size() << " of " << loads << " loads failed, the first: " << loadProblems[0];
    const auto kept = bytesOf (store.folder().getChildFile ("Kick.vpreset"));
    // The last save to finish decides which state remains; either is right.
    EXPECT_TRUE (kept == states[0] || kept == states[1]) << "the preset holds " << kept.getSize() << " bytes, neither whole state";
    EXPECT_EQ (everythingUnder (store.folder()), juce::StringArray ({ "Kick.vpreset" }));
}

TEST_F (UserPresetStoreTest, ASaveCutShortByAFullDiskLeavesTheOldPresetExactlyAsItWas)
{
    ProcessorHarness harness;
    const auto old = stateOf (harness.processor);
    // Several times the old preset, and smaller than the buffers of the stream classes, which would
    // write it whole only when flushed.
    const auto larger = stateWithLongCurve (700);
    ASSERT_GT (larger.getSize(), 2 * old.getSize());
    ASSERT_LT (larger.getSize(), 16384u);

    // The disk takes no byte past the limit: none, part of the old preset's size, all but the last byte.
    for (const rlim_t limit : { (rlim_t) 0, (rlim_t) old.getSize() / 2, (rlim_t) 4096, (rlim_t) larger.getSize() - 1 })
    {
        // Limits used: no room at all, half the old preset, 4096 bytes, and one byte short of the
        // larger state.
        SCOPED_TRACE ("room for " + std::to_string (limit) + " bytes");
        // The kernel really cuts the write short at the limit, then refuses the rest.
        {
            // The probe writes the larger state twice under the limit and records what the kernel
            // does, so the store's results below rest on known behaviour.
            const auto probe = scratch.file ("probe");
            const int descriptor = ::open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE (descriptor, 0);
            ssize_t firstWrite = 0, secondWrite = 0;
            int secondError = 0;
            {
                const FileSizeLimit full (limit);
                firstWrite = ::write (descriptor, larger.getData(), larger.getSize());
                secondWrite = ::write (descriptor, larger.getData(), larger.getSize());
                secondError = errno;
            }
            ::close (descriptor);
            probe.deleteFile();
            // With a limit of 0, even the first write fails; otherwise it is cut to exactly limit
            // bytes, and the next write fails with EFBIG.
            EXPECT_EQ (firstWrite, limit == 0 ? (ssize_t) -1 : (ssize_t) limit);
            EXPECT_EQ (secondWrite, -1);
            EXPECT_EQ (secondError, EFBIG);
        }

        // The old preset is saved outside the limit each round, so every round starts from the
        // same file.
        ASSERT_TRUE (store.save ("Kick", old).wasOk());
        juce::Result replaced = juce::Result::ok(), created = juce::Result::ok();
        {
            const FileSizeLimit full (limit);
            // Replacing an existing preset and creating a new one must both fail, with the
            // system's text for EFBIG in the message.
            replaced = store.save ("Kick", larger);
            created = store.save ("Snare", larger);
        }
        for (const auto& result : { replaced, created })
        {
            EXPECT_TRUE (result.failed());
            EXPECT_TRUE (result.getErrorMessage().contains (std::strerror (EFBIG))) << result.getErrorMessage();
        }
        EXPECT_EQ (bytesOf (store.folder().getChildFile ("Kick.vpreset")), old) << "the old preset must stay as it was";
        EXPECT_EQ (everythingUnder (store.folder()), juce::StringArray ({ "Kick.vpreset" })) << "nothing half-written is left behind";
    }
}

namespace
{
/** Renames "Basic" to "basic" in `folder` and checks the preset kept its bytes under its new name alone. */
void expectCaseOnlyRenameKeepsThePreset (const juce::File& folder)
{
    const UserPresetStore store (folder);
    ProcessorHarness harness;
    harness.processor.applyFactoryPreset (3);
    const auto state = stateOf (harness.processor);
    ASSERT_TRUE (store.save ("Basic", state).wasOk());

    const auto renamed = store.rename ("Basic", "basic");
    EXPECT_TRUE (renamed.wasOk()) << renamed.getErrorMessage();
    EXPECT_EQ (store.names(), juce::StringArray ({ "basic" }));
    EXPECT_EQ (everythingUnder (folder), juce::StringArray ({ "basic.vpreset" }));
    EXPECT_EQ (bytesOf (folder.getChildFile ("basic.vpreset")), state);
    // The result of remove goes unchecked; the call only clears the folder for the caller's own
    // clean-up.
    store.remove ("basic");
}
} // namespace

TEST_F (UserPresetStoreTest, ACaseOnlyRenameKeepsThePreset)
{
    expectCaseOnlyRenameKeepsThePreset (store.folder());
}

// A file system that ignores case (vfat, exFAT, a case-folding folder) sees "basic.vpreset" as the
// preset itself, so a rename that deleted its target first would delete the preset. Such a file system
// needs mounting, so this runs where VESK_CASE_INSENSITIVE_FOLDER names an empty folder on one.
TEST (UserPresetStoreWhereCaseIsIgnored, ACaseOnlyRenameKeepsThePreset)
{
    const auto* folder = std::getenv ("VESK_CASE_INSENSITIVE_FOLDER");
    // Skips when the variable is unset or empty.
    if (folder == nullptr || *folder == 0)
        GTEST_SKIP() << "set VESK_CASE_INSENSITIVE_FOLDER to an empty folder on a file system that ignores case";
    const juce::File root (juce::String::fromUTF8 (folder));
    // A file made as X and then found as x proves the folder ignores case before the rename is
    // tried.
    ASSERT_TRUE (root.getChildFile ("X").create().wasOk());
    ASSERT_TRUE (root.getChildFile ("x").existsAsFile()) << "the folder must ignore case";
    root.getChildFile ("X").deleteFile();
    expectCaseOnlyRenameKeepsThePreset (root.getChildFile ("Presets"));
    // The clean-up leaves the given folder empty again for the next run.
    root.getChildFile ("Presets").deleteRecursively();
}

TEST_F (UserPresetStoreTest, NamesThatLookAlikeOrCannotBeFileNamesAreRefusedSayingWhy)
{
    const auto text = [] (const char* utf8) { return juce::String::fromUTF8 (utf8); };
    const auto drums = [] (int count) { return juce::String::repeatedString (juce::String::fromUTF8 ("🥁"), count); };
    const juce::String tooLongForAFile = "This preset name is too long to be a file name (an emoji takes the room of four letters); shorten it.";
    const juce::String invisible = "A preset name cannot hold invisible characters such as a zero-width space.";
    const juce::String specialSpace = "A preset name cannot hold special spaces such as a no-break space; use ordinary spaces.";
    const juce::String strayVariationSelector = "A preset name can hold a variation selector only right after an emoji.";
    struct Case
    {
        juce::String name;
        juce::String expectedProblem;
    };
    // The drum cases bracket the length rule: 61 drums (244 bytes) are accepted below and 62 (248)
    // are refused. With the eight bytes of .vpreset these make 252 and 256 bytes, either side of
    // the 255-byte file name limit common on Linux file systems.
    const Case refused[] = {
        { drums (62), tooLongForAFile },            // 62 characters, 248 bytes
        { text ("Init\u00a0"), specialSpace },      // looks exactly like the factory "Init"
        { text ("\u00a0Init"), specialSpace },
        { text ("Kick\u2003Room"), specialSpace },  // em space
        { text ("Kick\u202fRoom"), specialSpace },  // narrow no-break space
        { text ("Kick\u3000Room"), specialSpace },  // ideographic space
        { text ("Init\u200b"), invisible },         // zero-width space
        { text ("\u00adInit"), invisible },         // soft hyphen
        { text ("In\u2060it"), invisible },         // word joiner
        { text ("Init\ufeff"), invisible },         // byte order mark
        { text ("Kick \u202eRoom"), invisible },    // right-to-left override
        { text ("Kick\u200dRoom"), invisible },     // a joiner between letters
        { text ("\xf0\x9f\xa5\x81\u200d"), invisible }, // a joiner after an emoji that joins it to nothing
        { text ("Kick\ufe0f"), strayVariationSelector },
        { text ("\ufe0fKick"), strayVariationSelector },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (UserPresetStore::problemWithName (c.name), c.expectedProblem);
        // save fails with the same text problemWithName gives.
        EXPECT_EQ (store.save (c.name, juce::MemoryBlock ("x", 1)).getErrorMessage(), c.expectedProblem);
    }
    // None of the refused saves created the folder.
    EXPECT_FALSE (store.folder().exists());

    // Emoji with their variation selectors and joiners, keycaps and flags are fine, and so is the
    // longest name that fits a file name.
    ProcessorHarness harness;
    const juce::String accepted[] = {
        drums (61),                                        // 244 bytes
        text ("\u2764\ufe0f Kick"),                        // a red heart
        text ("\xf0\x9f\x91\xa9\u200d\xf0\x9f\x8e\xa4 Vox"), // a woman singer: woman, joiner, microphone
        text ("1\ufe0f\u20e3 Snare"),                      // a keycap
        text ("\xf0\x9f\x87\xab\xf0\x9f\x87\xb7 Bus"),     // a flag from two regional indicators
        text ("\xf0\x9f\x8f\xb4\xf3\xa0\x81\xa7\xf3\xa0\x81\xa2\xf3\xa0\x81\xb3\xf3\xa0\x81\xa3\xf3\xa0\x81\xb4\xf3\xa0\x81\xbf Pipes"), // a flag from tags
    };
    for (const auto& name : accepted)
    {
        SCOPED_TRACE (name);
        // An accepted name has empty problem text, and it saves and loads back under the same
        // name.
        EXPECT_EQ (UserPresetStore::problemWithName (name), "");
        const auto saved = store.save (name, stateOf (harness.processor));
        EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
        juce::MemoryBlock state;
        EXPECT_TRUE (store.load (name, state).wasOk());
    }
    // Six presets are listed, so no two accepted names map to one file.
    EXPECT_EQ (store.names().size(), (int) std::size (accepted));
}

TEST_F (UserPresetStoreTest, ANameIsTheSamePresetWhetherItsAccentsComeComposedOrDecomposed)
{
    const auto composed = juce::String::fromUTF8 ("Caf\xc3\xa9");  // é as one character
    const auto decomposed = juce::String::fromUTF8 ("Cafe\xcc\x81"); // e and a combining acute accent
    ASSERT_NE (composed, decomposed);
    ProcessorHarness harness;
    const auto first = stateOf (harness.processor);
    harness.set ("threshold", -33.0f);
    const auto second = stateOf (harness.processor);

    ASSERT_TRUE (store.save (composed, first).wasOk());
    // The decomposed spelling names the same preset: the second save replaces the first save's
    // file, which keeps the composed name.
    ASSERT_TRUE (store.save (decomposed, second).wasOk());
    EXPECT_EQ (store.names(), juce::StringArray ({ composed }));
    EXPECT_EQ (everythingUnder (store.folder()), juce::StringArray ({ composed + ".vpreset" }));
    EXPECT_EQ (bytesOf (store.folder().getChildFile (composed + ".vpreset")), second);

    // Renamed to a decomposed name, the preset is stored and listed under the composed one.
    const auto decomposedNew = juce::String::fromUTF8 ("Ne\xcc\x81o");
    // Renaming by the decomposed old name to a decomposed new one leaves a single preset, listed
    // in composed form; the composed old name is gone afterwards.
    ASSERT_TRUE (store.rename (decomposed, decomposedNew).wasOk());
    EXPECT_EQ (store.names(), juce::StringArray ({ juce::String::fromUTF8 ("N\xc3\xa9o") }));
    EXPECT_EQ (store.rename (composed, "X").getErrorMessage(), "There is no preset \"" + composed + "\".");

    // A file named in decomposed form (as some systems write names) is listed composed, found by
    // either form and updated in place.
    ASSERT_TRUE (store.remove (decomposedNew).wasOk());
    // A file written directly under the decomposed spelling.
    ASSERT_TRUE (store.folder().getChildFile (decomposed + ".vpreset").replaceWithData (first.getData(), first.getSize()));
    EXPECT_EQ (store.names(), juce::StringArray ({ composed }));
    juce::MemoryBlock state;
    EXPECT_TRUE (store.load (composed, state).wasOk());
    EXPECT_TRUE (store.load (decomposed, state).wasOk());
    // Saving by the composed name rewrites that file under its decomposed file name rather than
    // adding a composed twin.
    ASSERT_TRUE (store.save (composed, second).wasOk());
    EXPECT_EQ (everythingUnder (store.folder()), juce::StringArray ({ decomposed + ".vpreset" }));
    EXPECT_EQ (bytesOf (store.folder().getChildFile (decomposed + ".vpreset")), second);
}

TEST_F (UserPresetStoreTest, DevicesPipesAndHugeFilesAreRefusedWithoutBeingRead)
{
    ASSERT_TRUE (store.folder().createDirectory().wasOk());
    const auto path = [this] (const char* name) { return store.folder().getChildFile (name).getFullPathName().toStdString(); };
    // Symbolic links to devices: reading /dev/zero yields zeros without end, so a load that read
    // it would never finish.
    ASSERT_EQ (::symlink ("/dev/zero", path ("Zero.vpreset").c_str()), 0);
    ASSERT_EQ (::symlink ("/dev/null", path ("Null.vpreset").c_str()), 0);
    // Opening a FIFO for reading blocks until a writer opens it, and none ever will here.
    ASSERT_EQ (::mkfifo (path ("Pipe.vpreset").c_str(), 0644), 0); // no program writes to it
    // One byte more than 1024 × 1024, which the store refuses by its size alone.
    juce::MemoryBlock huge (1024 * 1024 + 1);
    ASSERT_TRUE (store.folder().getChildFile ("Huge.vpreset").replaceWithData (huge.getData(), huge.getSize()));

    struct Case
    {
        const char* name;
        const char* expectedMessage;
    };
    const Case cases[] = {
        { "Null", "The preset \"Null.vpreset\" cannot be loaded: it is not a regular file (it is a device, a pipe or a socket)." },
        { "Pipe", "The preset \"Pipe.vpreset\" cannot be loaded: it is not a regular file (it is a device, a pipe or a socket)." },
        { "Huge", "The preset \"Huge.vpreset\" cannot be loaded: it is far too large to be a Vesk preset." },
        { "Zero", "The preset \"Zero.vpreset\" cannot be loaded: it is not a regular file (it is a device, a pipe or a socket)." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock state ("stale", 5);
        // runWithDeadline, given a limit of 10, fails the test if a load hangs, instead of the
        // whole run stalling on a device or pipe.
        runWithDeadline ((juce::String ("Loading the preset ") + c.name).toRawUTF8(), 10,
                         [&] { EXPECT_EQ (store.load (c.name, state).getErrorMessage(), c.expectedMessage); });
        // These refusals leave the output block empty as well.
        EXPECT_EQ (state.getSize(), 0u);
    }
    EXPECT_EQ (store.names(), juce::StringArray ({ "Huge", "Null", "Pipe", "Zero" })) << "they stay listed, so the player sees why they do not load";
}
