// vesk-render finds the player's own presets by name.
#include "state/UserPresetStore.h"
#include "support/ProcessorHarness.h"
#include "tools/RenderTestSupport.h"
#include "vesk-render/SessionSetup.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
/** The test process's own preset folder (its data folder is a private one), emptied afterwards. */
class UserPresetLookup : public ::testing::Test
{
protected:
    // Deletes the folder itself, not just its files, so a test that needs the folder before its
    // first save must create it.
    void TearDown() override { store.folder().deleteRecursively(); }

    void saveFrom (ProcessorHarness& harness, const juce::String& name)
    {
        juce::MemoryBlock state;
        harness.processor.getStateInformation (state);
        // An ASSERT inside this void helper returns only from the helper; the calling test goes on
        // running.
        ASSERT_TRUE (store.save (name, state).wasOk());
    }

    const UserPresetStore store;
};

// Sets only the preset option and returns configure's problem text, which is empty on success.
juce::String configureWithPreset (RenderSession& session, const juce::String& preset)
{
    RenderOptions options;
    options.preset = preset;
    return SessionSetup::configure (session, options);
}

// Dereferences the lookup without a check, so each id passed here must be a real parameter id.
float valueOf (const RenderSession& session, const char* id) { return session.parameters.value (*ParameterStore::findExactly (id)); }
} // namespace

TEST_F (UserPresetLookup, APresetIsFoundByNameInAnyCaseAndSettingsStillFollowIt)
{
    ProcessorHarness saved;
    // A factory preset plus two changes, so the saved state differs from both the defaults and
    // preset 5.
    saved.processor.applyFactoryPreset (5);
    saved.set ("threshold", -41.0f);
    saved.set ("rsDirection", 2.0f);
    saveFrom (saved, "Wide Bus");

    RenderSession session;
    RenderOptions options;
    options.preset = "wide bus";
    options.settings = { { "rsMix", "0.25" } };
    // The lowercase name still finds "Wide Bus", and --set is applied after the preset, so rsMix
    // reads 0.25.
    ASSERT_EQ (SessionSetup::configure (session, options), "");
    EXPECT_EQ (valueOf (session, "threshold"), -41.0f);
    EXPECT_EQ (valueOf (session, "rsDirection"), 2.0f);
    EXPECT_EQ (valueOf (session, "rsMix"), 0.25f);
    // The saved curves come back too, not just the parameter values.
    EXPECT_EQ (session.curves().copy (CurveKind::shape), saved.processor.curves().copy (CurveKind::shape));
}

TEST_F (UserPresetLookup, FactoryPresetsComeFirstAndProblemsAreNamed)
{
    ProcessorHarness harness;
    saveFrom (harness, "808");
    // The file has the magic but garbage after it, so it is found by name and fails when loaded.
    store.folder().getChildFile ("Broken.vpreset").replaceWithText ("VC2!garbage");

    RenderSession session;
    EXPECT_EQ (configureWithPreset (session, "3"), "") << "a number within the factory list is a factory preset";
    EXPECT_EQ (valueOf (session, "hiHz"), 150.0f); // "Kick Pumper"
    // With the harness's defaults saved as "808", hiHz reads 20000 rather than a factory value.
    EXPECT_EQ (configureWithPreset (session, "808"), "") << "a number past it may be a preset's name";
    EXPECT_EQ (valueOf (session, "hiHz"), 20000.0f);

    // The damaged file is matched case-insensitively and named by its file name in the message.
    EXPECT_EQ (configureWithPreset (session, "broken"), "The preset \"Broken.vpreset\" cannot be loaded: the file is damaged (cut short).");
    const auto unknown = configureWithPreset (session, "Tape Warmth");
    EXPECT_TRUE (unknown.startsWith ("unknown preset \"Tape Warmth\"; the presets are:\n 0  Init")) << unknown;
    // The list ends with the user presets, one per line, in name order.
    EXPECT_TRUE (unknown.endsWith ("Your presets (in " + store.folder().getFullPathName() + "), to pick as NAME or user:NAME:\n    808\n    Broken")) << unknown;
}

TEST_F (UserPresetLookup, ANumberIsAlwaysTheFactoryIndexAndUserPrefixReachesThePresetOfThatName)
{
    ProcessorHarness harness;
    harness.set ("threshold", -44.0f);
    // A user preset whose name collides with a factory index.
    saveFrom (harness, "3");

    RenderSession session;
    ASSERT_EQ (configureWithPreset (session, "3"), "");
    EXPECT_EQ (valueOf (session, "hiHz"), 150.0f) << "scripts naming factory preset 3 keep getting it";
    for (const char* text : { "user:3", "USER:3", "user: 3" })
    {
        // Resetting to factory preset 0 each time means the -44 threshold can only come from the
        // user preset.
        session.applyFactoryPreset (0);
        EXPECT_EQ (configureWithPreset (session, text), "") << text;
        EXPECT_EQ (valueOf (session, "threshold"), -44.0f) << text;
    }
    EXPECT_TRUE (configureWithPreset (session, "user:Kick Pumper").startsWith ("unknown preset \"user:Kick Pumper\"; the presets are:"))
        << "user: names only your own presets";
}

TEST_F (UserPresetLookup, APresetThatIsADeviceIsRefusedUnread)
{
    ASSERT_TRUE (store.folder().createDirectory().wasOk());
    // A link to /dev/null, which must be refused by its file type before any read.
    ASSERT_EQ (::symlink ("/dev/null", store.folder().getChildFile ("Zero.vpreset").getFullPathName().toRawUTF8()), 0);
    RenderSession session;
    EXPECT_EQ (configureWithPreset (session, "zero"),
               "The preset \"Zero.vpreset\" cannot be loaded: it is not a regular file (it is a device, a pipe or a socket).");
}
