// Reading a file whole, never past a size limit, and telling apart why a file cannot be read.
#include "state/BoundedFileRead.h"
#include "support/SystemWords.h"
#include "tools/ScratchFolder.h"

#include <gtest/gtest.h>

#if JUCE_WINDOWS
    #include "support/Deadline.h"

    #include <thread>
    #include <windows.h>
#endif

using BoundedFileRead::Problem;
using BoundedFileRead::Sources;
using RenderTestSupport::pattern;
using RenderTestSupport::ScratchFolder;

namespace
{
constexpr size_t limit = 300000;

/** A block's bytes as a value to compare: JUCE compares two empty blocks by passing memcmp a null
    pointer. */
std::string text (const juce::MemoryBlock& bytes) { return { static_cast<const char*> (bytes.getData()), bytes.getSize() }; }

/** The bytes read and the problem, as one value to compare. */
struct Read
{
    Problem problem = Problem::none;
    juce::String systemReason;
    std::string bytes;
};

Read readOf (const juce::File& file, Sources sources)
{
    juce::MemoryBlock bytes ("stale", 5);
    const auto outcome = BoundedFileRead::read (file, limit, sources, bytes);
    return { outcome.problem, outcome.systemReason, text (bytes) };
}

/** The system's empty device: always there, never a regular file. (JUCE takes the dot of Windows'
    usual \\.\NUL for the current folder and drops it; \\?\NUL names the device too.) */
#if JUCE_WINDOWS
const juce::File emptyDevice ("\\\\?\\NUL");
#else
const juce::File emptyDevice ("/dev/null");
#endif
} // namespace

TEST (BoundedFileRead, FilesAreReadWholeUpToTheLimitAndMissingFoldersAndDevicesAreToldApart)
{
    ScratchFolder scratch;
    ASSERT_TRUE (scratch.file ("empty").create().wasOk());
    for (const size_t size : { (size_t) 10, limit, limit + 1 }) // past the first chunk a stream is read in, and the limit's edges
        ASSERT_TRUE (scratch.file (juce::String (size)).replaceWithData (pattern (size).getData(), size));

    struct Case
    {
        const char* what;
        juce::File file;
        Sources sources;
        Problem expected;
        size_t bytesRead;
    };
    const Case cases[] = {
        { "a small file", scratch.file ("10"), Sources::regularFilesOnly, Problem::none, 10 },
        { "a file of the largest size", scratch.file (juce::String (limit)), Sources::regularFilesOnly, Problem::none, limit },
        { "a file one byte too large", scratch.file (juce::String (limit + 1)), Sources::regularFilesOnly, Problem::tooLarge, 0 },
        { "an empty file", scratch.file ("empty"), Sources::regularFilesOnly, Problem::none, 0 },
        { "a missing file", scratch.file ("missing"), Sources::regularFilesOnly, Problem::missing, 0 },
        { "a file in a missing folder", scratch.file ("missing/10"), Sources::regularFilesOnly, Problem::missing, 0 },
        { "a file under a file", scratch.file ("10/10"), Sources::regularFilesOnly, Problem::missing, 0 },
        { "a folder", scratch.folder(), Sources::regularFilesOnly, Problem::directory, 0 },
        { "a device where files only are wanted", emptyDevice, Sources::regularFilesOnly, Problem::notRegularFile, 0 },
        { "a file where streams are wanted too", scratch.file (juce::String (limit)), Sources::streamsToo, Problem::none, limit },
        { "a file too large, streams wanted too", scratch.file (juce::String (limit + 1)), Sources::streamsToo, Problem::tooLarge, 0 },
        { "a folder where streams are wanted too", scratch.folder(), Sources::streamsToo, Problem::directory, 0 },
        { "a device where streams are wanted too", emptyDevice, Sources::streamsToo, Problem::none, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto read = readOf (c.file, c.sources);
        EXPECT_EQ (read.problem, c.expected);
        EXPECT_EQ (read.systemReason, "");
        EXPECT_EQ (read.bytes, text (c.bytesRead == 0 ? juce::MemoryBlock() : pattern (c.bytesRead)));
    }
}

TEST (BoundedFileRead, AFileThatCannotBeOpenedIsUnreadableInTheSystemsWords)
{
    ScratchFolder scratch;
#if JUCE_WINDOWS
    // Held open by another program, which shares it with nobody.
    const auto file = scratch.file ("held");
    ASSERT_TRUE (file.replaceWithText ("held"));
    const auto held = ::CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE (held, INVALID_HANDLE_VALUE);
    const auto read = readOf (file, Sources::regularFilesOnly);
    ::CloseHandle (held);
#else
    // A name longer than the file system holds.
    const auto read = readOf (scratch.file (juce::String::repeatedString ("n", 300)), Sources::regularFilesOnly);
#endif
    EXPECT_EQ (read.problem, Problem::unreadable);
    EXPECT_EQ (read.systemReason, systemWords ("File name too long", WindowsError::sharingViolation));
    EXPECT_EQ (read.bytes, "");
}

#if JUCE_WINDOWS
TEST (BoundedFileRead, APipeIsReadToItsEndOrToTheLimitWhereStreamsAreWanted)
{
    const auto name = "vesk-bounded-read-" + juce::String ((int) ::GetCurrentProcessId());
    const juce::File pipe ("\\\\?\\pipe\\" + name); // not \\.\pipe, as for the device above
    struct Case
    {
        const char* what;
        Sources sources;
        size_t written;
        Problem expected;
        size_t bytesRead;
    };
    const Case cases[] = {
        { "a pipe where streams are wanted too", Sources::streamsToo, limit, Problem::none, limit },
        { "a pipe with more than the limit", Sources::streamsToo, limit + 1, Problem::tooLarge, 0 },
        { "a pipe where files only are wanted", Sources::regularFilesOnly, 10, Problem::notRegularFile, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto server = ::CreateNamedPipeW (("\\\\.\\pipe\\" + name).toWideCharPointer(), PIPE_ACCESS_OUTBOUND,
                                                PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr);
        ASSERT_NE (server, INVALID_HANDLE_VALUE);
        // The writer waits for the reader to connect, writes what it has (or what the reader takes)
        // and closes its end, which the reader sees as the end of the stream.
        std::thread writer (
            [server, bytes = pattern (c.written)]
            {
                if (::ConnectNamedPipe (server, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED)
                {
                    DWORD written = 0;
                    ::WriteFile (server, bytes.getData(), (DWORD) bytes.getSize(), &written, nullptr);
                    ::FlushFileBuffers (server);
                }
                ::CloseHandle (server);
            });
        Read read;
        runWithDeadline ("Reading a pipe", 20,
                         [&]
                         {
                             read = readOf (pipe, c.sources);
                             writer.join();
                         });
        EXPECT_EQ (read.problem, c.expected);
        EXPECT_EQ (read.bytes, text (c.bytesRead == 0 ? juce::MemoryBlock() : pattern (c.bytesRead)));
    }
}
#endif
