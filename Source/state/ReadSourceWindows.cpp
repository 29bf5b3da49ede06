#include "state/ReadSource.h"

#if JUCE_WINDOWS
    #include "state/SystemError.h"

    #include <windows.h>

using BoundedFileRead::Outcome;
using BoundedFileRead::Problem;

namespace
{
Outcome unreadable() { return { Problem::unreadable, lastSystemError() }; }

// ReadFile takes a 32-bit count.
constexpr size_t largestRead = 1u << 30;
} // namespace

ReadSource::~ReadSource()
{
    if (handle != noSystemHandle)
        ::CloseHandle (handle);
}

// Opening never waits on Windows, not even a pipe's (a pipe with no instance free fails at once), so
// the source is looked at once open. FILE_FLAG_BACKUP_SEMANTICS opens a folder too, to tell it apart.
Outcome ReadSource::open (const juce::File& file, BoundedFileRead::Sources sources)
{
    constexpr DWORD everyoneElseMayDoAnything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const auto opened = ::CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ, everyoneElseMayDoAnything, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
    {
        const auto error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Outcome { Problem::missing, {} } : unreadable();
    }
    handle = opened;

    ::SetLastError (NO_ERROR);
    const auto type = ::GetFileType (handle);
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR)
        return unreadable();
    if (type != FILE_TYPE_DISK) // a device such as NUL or CON, or a pipe
        return sources == BoundedFileRead::Sources::regularFilesOnly ? Outcome { Problem::notRegularFile, {} } : Outcome {};

    FILE_STANDARD_INFO info {};
    if (! ::GetFileInformationByHandleEx (handle, FileStandardInfo, &info, sizeof (info)))
        return unreadable();
    if (info.Directory)
        return { Problem::directory, {} };
    regularSize = (juce::uint64) info.EndOfFile.QuadPart;
    return {};
}

Outcome ReadSource::readSome (void* into, size_t room, size_t& got)
{
    DWORD count = 0;
    if (! ::ReadFile (handle, into, (DWORD) juce::jmin (room, largestRead), &count, nullptr))
    {
        // A pipe whose writer has closed its end says so rather than reading nothing.
        if (::GetLastError() != ERROR_BROKEN_PIPE)
            return unreadable();
        count = 0;
    }
    got = count;
    return {};
}
#endif
