#include "state/SystemFile.h"

#if JUCE_WINDOWS
    #include "state/SystemError.h"

    #include <utility>
    #include <windows.h>

namespace
{
juce::Result lastFailure() { return juce::Result::fail (lastSystemError()); }

const wchar_t* pathOf (const juce::File& file) { return file.getFullPathName().toWideCharPointer(); }

// WriteFile takes a 32-bit count.
constexpr size_t largestWrite = 1u << 30;
} // namespace

SystemFile::~SystemFile() { close(); }

// Windows gives a new file the permissions its folder passes on, whatever is asked.
juce::Result SystemFile::createNew (const juce::File& file, Permissions, bool& nameTaken)
{
    const auto created = ::CreateFileW (pathOf (file), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE)
    {
        const auto error = ::GetLastError();
        nameTaken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return lastFailure();
    }
    nameTaken = false;
    handle = created;
    return juce::Result::ok();
}

juce::Result SystemFile::writeAll (const void* data, size_t size)
{
    const auto* next = static_cast<const char*> (data);
    while (size > 0)
    {
        DWORD written = 0;
        if (! ::WriteFile (handle, next, (DWORD) juce::jmin (size, largestWrite), &written, nullptr))
            return lastFailure();
        if (written == 0) // a disk that takes nothing more without saying why
        {
            ::SetLastError (ERROR_DISK_FULL);
            return lastFailure();
        }
        next += written;
        size -= written;
    }
    return juce::Result::ok();
}

juce::Result SystemFile::seek (juce::int64 position)
{
    LARGE_INTEGER distance;
    distance.QuadPart = position;
    return ::SetFilePointerEx (handle, distance, nullptr, FILE_BEGIN) ? juce::Result::ok() : lastFailure();
}

juce::Result SystemFile::syncToDisk() { return ::FlushFileBuffers (handle) ? juce::Result::ok() : lastFailure(); }

juce::Result SystemFile::close()
{
    if (handle == noSystemHandle)
        return juce::Result::ok();
    const bool closed = ::CloseHandle (std::exchange (handle, noSystemHandle));
    return closed ? juce::Result::ok() : lastFailure();
}

// MOVEFILE_WRITE_THROUGH returns only once the rename is on disk, which is what syncFolder does on POSIX.
juce::Result SystemFile::renameReplacing (const juce::File& from, const juce::File& to)
{
    const bool renamed = ::MoveFileExW (pathOf (from), pathOf (to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return renamed ? juce::Result::ok() : lastFailure();
}

void SystemFile::remove (const juce::File& file) { ::DeleteFileW (pathOf (file)); }

// Windows cannot sync a folder; the renames made it there with MOVEFILE_WRITE_THROUGH instead.
void SystemFile::syncFolder (const juce::File&) {}
#endif
