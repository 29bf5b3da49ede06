// The staged file: its destination changes only once every byte is on disk, and a short write anywhere
// is caught.
#include "support/SystemWords.h"
#include "tools/ScratchFolder.h"
#include "vesk-render/StagedFile.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
    #include "support/FileSizeLimit.h"
#endif

using RenderTestSupport::bytesOf;
using RenderTestSupport::pattern;
using RenderTestSupport::ScratchFolder;

namespace
{
// Each test gets a fresh scratch folder in which out.wav already holds known text, so any change
// to the destination before moveIntoPlace shows as a mismatch.
class StagedFileTest : public ::testing::Test
{
protected:
    // Asserting here stops the test if the destination could not be seeded, since every
    // "untouched" check compares against this text.
    void SetUp() override { ASSERT_TRUE (destination.replaceWithText ("yesterday's render")); }

    /** The names in the folder other than the destination's: the temporary files. */
    juce::StringArray temporaryNames() const
    {
        auto names = scratch.contents();
        // Removing the destination's name leaves only the temporaries; if the destination is
        // absent, the list is unchanged.
        names.removeString (destination.getFileName());
        return names;
    }

    void expectDestinationUntouched() const { EXPECT_EQ (destination.loadFileAsString(), "yesterday's render"); }

    ScratchFolder scratch;
    // Initialised after scratch because members initialise in declaration order, and scratch is
    // declared first.
    juce::File destination = scratch.file ("out.wav");
};
} // namespace

TEST_F (StagedFileTest, TheDestinationChangesOnlyWhenTheFileIsMovedIntoPlace)
{
    // A write larger than the buffer, buffered ones, and a header rewritten over the start, as the WAV
    // writer does.
    const auto body = pattern (200000);
    StagedFile staged (destination);
    ASSERT_TRUE (staged.status().wasOk()) << staged.status().getErrorMessage();
    EXPECT_TRUE (staged.write ("RIFF????", 8));
    EXPECT_TRUE (staged.write (body.getData(), body.getSize()));
    EXPECT_TRUE (staged.write ("tail", 4));
    EXPECT_TRUE (staged.setPosition (4));
    EXPECT_TRUE (staged.write ("SIZE", 4));
    EXPECT_EQ (staged.getPosition(), 8);

    // While writing, exactly one temporary sits beside the destination.
    ASSERT_EQ (temporaryNames().size(), 1);
    EXPECT_TRUE (temporaryNames()[0].startsWith (".vesk-")) << temporaryNames()[0];
    // Finishing the write alone must not change the destination; only the move does.
    EXPECT_TRUE (staged.finishWriting().wasOk());
    expectDestinationUntouched();

    EXPECT_TRUE (staged.moveIntoPlace().wasOk()) << staged.status().getErrorMessage();
    juce::MemoryBlock expected;
    expected.append ("RIFFSIZE", 8);
    expected.append (body.getData(), body.getSize());
    expected.append ("tail", 4);
    // Expected length: 8 + 200000 + 4 = 200012 bytes.
    EXPECT_TRUE (bytesOf (destination) == expected);
    EXPECT_TRUE (temporaryNames().isEmpty()) << temporaryNames().joinIntoString (", ");
}

TEST_F (StagedFileTest, AnAbandonedFileIsRemoved)
{
    {
        // The inner scope ends the staged file without a move, so its destructor is what must
        // remove the temporary.
        StagedFile staged (destination);
        staged.write ("half a render", 13);
        staged.flush();
        EXPECT_EQ (temporaryNames().size(), 1);
    }
    EXPECT_TRUE (temporaryNames().isEmpty()) << temporaryNames().joinIntoString (", ");
    expectDestinationUntouched();
}

TEST_F (StagedFileTest, TemporaryNamesAreShortAndNeverShared)
{
    // The name is 251 + 4 = 255 bytes, so no temporary name may be formed by lengthening it.
    const auto longest = scratch.file (juce::String::repeatedString ("n", 251) + ".wav"); // 255 bytes, the most a name holds
    StagedFile first (longest), second (longest);
    ASSERT_TRUE (first.status().wasOk()) << first.status().getErrorMessage();
    ASSERT_TRUE (second.status().wasOk()) << second.status().getErrorMessage();

    const auto names = temporaryNames();
    ASSERT_EQ (names.size(), 2) << names.joinIntoString (", ");
    for (const auto& name : names)
        EXPECT_EQ (name.length(), 18) << name;

    first.write ("first", 5);
    second.write ("second", 6);
    EXPECT_TRUE (first.moveIntoPlace().wasOk()) << first.status().getErrorMessage();
    EXPECT_TRUE (second.moveIntoPlace().wasOk()) << second.status().getErrorMessage();
    // The moves run in order, so the second replaces the first.
    EXPECT_EQ (longest.loadFileAsString(), "second");
}

#if ! JUCE_WINDOWS // a disk that fills is made with a file-size limit, which Windows does not have
TEST_F (StagedFileTest, EveryShortWriteIsCaught)
{
    struct Case
    {
        const char* where;
        size_t bytes;        // written in one call
        bool seekAfterwards; // back to the start, as a header rewrite does
        rlim_t limit;
        bool writeSucceeds; // whether the failure can show at the write itself
        bool seekSucceeds;
    };
    // With a 500-byte limit, 1000 bytes written in one call stay buffered and fail only when
    // flushed at the finish or by the seek; 200000 bytes exceed the buffer and fail at the write
    // itself; a 999-byte limit fails on the last byte.
    const Case cases[] = {
        { "the last buffered bytes, written at the finish", 1000, false, 500, true, true },
        { "the buffered bytes a seek writes out", 1000, true, 500, true, false },
        { "a write larger than the buffer", 200000, false, 100000, false, false },
        { "the very last byte, written at the finish", 1000, false, 999, true, true },
    };
    for (const auto& c : cases)
    {
        const auto bytes = pattern (c.bytes);
        {
            StagedFile staged (destination);
            ASSERT_TRUE (staged.status().wasOk()) << c.where;
            {
                // The limit lasts only through the writes and the finish; the inner braces lift it
                // before the status is read and the cleanup runs.
                const FileSizeLimit limit (c.limit);
                EXPECT_EQ (staged.write (bytes.getData(), bytes.getSize()), c.writeSucceeds) << c.where;
                if (c.seekAfterwards)
                    EXPECT_EQ (staged.setPosition (0), c.seekSucceeds) << c.where;
                EXPECT_TRUE (staged.finishWriting().failed()) << c.where;
            }
            // The status keeps the system's message for a write past the size limit, even after
            // the limit is lifted.
            EXPECT_EQ (staged.status().getErrorMessage(), "File too large") << c.where;
            EXPECT_TRUE (staged.moveIntoPlace().failed()) << c.where;
            EXPECT_FALSE (staged.write ("more", 4)) << c.where << ": a failed file takes no more writes";
        }
        // By now the staged file has been destroyed, so its temporary must be gone and the
        // destination unchanged.
        expectDestinationUntouched();
        EXPECT_TRUE (temporaryNames().isEmpty()) << c.where << ": " << temporaryNames().joinIntoString (", ");
    }

    // Exactly enough room is no failure.
    const auto bytes = pattern (200000);
    StagedFile staged (destination);
    // The limit equals the size written, byte for byte.
    const FileSizeLimit limit (200000);
    EXPECT_TRUE (staged.write (bytes.getData(), bytes.getSize()));
    EXPECT_TRUE (staged.moveIntoPlace().wasOk()) << staged.status().getErrorMessage();
    EXPECT_TRUE (bytesOf (destination) == bytes);
}
#endif

TEST_F (StagedFileTest, AFolderThatCannotTakeTheFileIsReportedAtOnce)
{
    // The subfolder does not exist, so the temporary cannot be created and the status fails at
    // construction.
    StagedFile staged (scratch.file ("missing/out.wav"));
    // systemWords gives the POSIX text or the Windows text for the same error, whichever platform
    // the test runs on.
    EXPECT_EQ (staged.status().getErrorMessage(), systemWords ("No such file or directory", WindowsError::pathNotFound));
    EXPECT_FALSE (staged.write ("x", 1));
    EXPECT_TRUE (staged.moveIntoPlace().failed());
    EXPECT_TRUE (temporaryNames().isEmpty());
}
