// Durable writes and renames: the target holds its old whole file or its new whole file, and a failure
// leaves nothing behind and says why in the system's words.
#include "state/DurableFile.h"
#include "support/SystemWords.h"
#include "tools/ScratchFolder.h"

#include <gtest/gtest.h>

using RenderTestSupport::bytesOf;
using RenderTestSupport::pattern;
using RenderTestSupport::ScratchFolder;

namespace
{
class DurableFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (target.replaceWithText ("the old preset")); }

    /** The names in the folder, sorted. */
    juce::String contents() const { return scratch.contents().joinIntoString (", "); }

    ScratchFolder scratch;
    juce::File target = scratch.file ("Kick.vpreset");
};
} // namespace

TEST_F (DurableFileTest, AReplacedFileHoldsTheNewBytesAndNothingIsLeftBeside)
{
    const auto bytes = pattern (100000);
    const auto replaced = DurableFile::replace (target, bytes);
    ASSERT_TRUE (replaced.wasOk()) << replaced.getErrorMessage();
    EXPECT_EQ (bytesOf (target), bytes);

    // A new file, and a shorter one over a longer one: no old byte stays at the end.
    const auto created = DurableFile::replace (scratch.file ("Snare.vpreset"), bytes);
    ASSERT_TRUE (created.wasOk()) << created.getErrorMessage();
    EXPECT_EQ (bytesOf (scratch.file ("Snare.vpreset")), bytes);
    ASSERT_TRUE (DurableFile::replace (target, juce::MemoryBlock ("short", 5)).wasOk());
    EXPECT_EQ (target.loadFileAsString(), "short");

    EXPECT_EQ (contents(), "Kick.vpreset, Snare.vpreset");
}

TEST_F (DurableFileTest, AReplaceThatFailsLeavesTheTargetAsItWasAndNoTemporaryFile)
{
    ASSERT_TRUE (scratch.file ("Folder").createDirectory().wasOk());
    ASSERT_TRUE (scratch.file ("Folder/inside").replaceWithText ("kept"));
    struct Case
    {
        const char* what;
        juce::File target;
        juce::String systemReason;
    };
    const Case cases[] = {
        { "the target is a folder", scratch.file ("Folder"), systemWords ("Is a directory", WindowsError::accessDenied) },
        { "the folder is missing", scratch.file ("missing/Kick.vpreset"),
          systemWords ("No such file or directory", WindowsError::pathNotFound) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (DurableFile::replace (c.target, pattern (100000)).getErrorMessage(), c.systemReason);
        EXPECT_EQ (contents(), "Folder, Kick.vpreset") << "nothing half-written is left behind";
        EXPECT_EQ (scratch.file ("Folder/inside").loadFileAsString(), "kept");
        EXPECT_EQ (target.loadFileAsString(), "the old preset");
    }
}

TEST_F (DurableFileTest, ARenameReplacesTheTargetAndKeepsAFileWhoseNameChangesCaseOnly)
{
    ASSERT_TRUE (scratch.file ("Snare.vpreset").replaceWithText ("the snare"));
    ASSERT_TRUE (DurableFile::rename (scratch.file ("Snare.vpreset"), target).wasOk());
    EXPECT_EQ (target.loadFileAsString(), "the snare");
    EXPECT_EQ (contents(), "Kick.vpreset");

    // Found under the new name on a file system that minds case; one that ignores case must not lose
    // it (Wine keeps the old case, Windows takes the new one).
    const auto renamed = DurableFile::rename (target, scratch.file ("kick.vpreset"));
    ASSERT_TRUE (renamed.wasOk()) << renamed.getErrorMessage();
    EXPECT_EQ (scratch.contents().size(), 1) << contents();
    EXPECT_EQ (scratch.file ("kick.vpreset").loadFileAsString(), "the snare");

    EXPECT_EQ (DurableFile::rename (scratch.file ("Tom.vpreset"), target).getErrorMessage(),
               systemWords ("No such file or directory", WindowsError::fileNotFound));
    EXPECT_EQ (scratch.contents().size(), 1) << contents();
}
