// The pending file's temporary name: taken by an exclusive create, so no other file is ever written over.
#include "state/PendingFile.h"
#include "support/SystemWords.h"
#include "tools/ScratchFolder.h"

#include <gtest/gtest.h>

using RenderTestSupport::ScratchFolder;

namespace
{
int namesAsked = 0;

juce::String takenTwiceThenFree() { return ++namesAsked <= 2 ? "taken" : "free"; }

juce::String alwaysTaken()
{
    ++namesAsked;
    return "taken";
}
} // namespace

TEST (PendingFile, ANameTakenIsNeverWrittenOverAndTheNextNameIsTried)
{
    ScratchFolder scratch;
    // The clashing file gets known text, and after each case it must still hold exactly that, so
    // no attempt ever wrote over it.
    ASSERT_TRUE (scratch.file ("taken").replaceWithText ("another writer's"));
    struct Case
    {
        const char* what;
        juce::File destination;
        juce::String (*randomName)();
        int expectedNamesAsked;
        juce::String expectedFailure; // empty: created
    };
    // The missing folder asks for one name only: its error is not a clash, so trying another name
    // cannot help and the error is reported at once.
    const Case cases[] = {
        { "a name taken twice, then a free one", scratch.file ("out"), takenTwiceThenFree, 3, {} },
        { "every name taken", scratch.file ("out"), alwaysTaken, 5, systemWords ("File exists", WindowsError::fileExists) },
        { "a missing folder, which no other name mends", scratch.file ("missing/out"), alwaysTaken, 1,
          systemWords ("No such file or directory", WindowsError::pathNotFound) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Reset for each case, so the expected count covers only this case's asks.
        namesAsked = 0;
        {
            // The 5 bounds the tries: with every name taken, the case expects five asks and the
            // file-exists error from the last one.
            PendingFile pending (c.destination, { c.randomName, 5, SystemFile::Permissions::userDefault });
            EXPECT_EQ (pending.creation().getErrorMessage(), c.expectedFailure);
            EXPECT_EQ (namesAsked, c.expectedNamesAsked);
            if (pending.creation().wasOk())
            {
                // While pending, the temporary file takes the free name beside the clashing one.
                EXPECT_EQ (scratch.contents().joinIntoString (", "), "free, taken");
                ASSERT_TRUE (pending.file().writeAll ("mine", 4).wasOk());
                ASSERT_TRUE (pending.file().close().wasOk());
                ASSERT_TRUE (pending.moveIntoPlace().wasOk());
                EXPECT_EQ (c.destination.loadFileAsString(), "mine");
                c.destination.deleteFile();
            }
        }
        // Outside the scope only the clashing file is left: the success case moved its file to out
        // and deleted it, and the failing cases created nothing.
        EXPECT_EQ (scratch.contents().joinIntoString (", "), "taken");
        EXPECT_EQ (scratch.file ("taken").loadFileAsString(), "another writer's");
    }
}
