/*
 * Wraps one POSIX descriptor for writing. createNew opens it exclusively; writeAll, seek and
 * syncToDisk act on it; close releases it. The static helpers rename, unlink or sync a folder by
 * path. Every failing call becomes a Result holding the errno text.
 */
#include "state/SystemFile.h"

#if ! JUCE_WINDOWS
    #include "state/SystemError.h"

    #include <cerrno>
    #include <cstdio>
    #include <fcntl.h>
    #include <unistd.h>

namespace
{
juce::Result lastFailure() { return juce::Result::fail (lastSystemError()); }

const char* pathOf (const juce::File& file) { return file.getFullPathName().toRawUTF8(); }
} // namespace

SystemFile::~SystemFile() { close(); }

juce::Result SystemFile::createNew (const juce::File& file, Permissions permissions, bool& nameTaken)
{
    const mode_t mode = permissions == Permissions::userDefault ? 0666 : 0644; // the umask is taken off by the system
    // With O_CREAT, O_EXCL makes the open fail with EEXIST when anything already has the name,
    // even a dangling link, so two creators never get the same file.
    handle = ::open (pathOf (file), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    nameTaken = handle == noSystemHandle && errno == EEXIST;
    return handle == noSystemHandle ? lastFailure() : juce::Result::ok();
}

juce::Result SystemFile::writeAll (const void* data, size_t size)
{
    const auto* next = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = ::write (handle, next, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write that returns 0 for a nonzero size sets no errno, so ENOSPC is set to give
        // lastFailure a reason.
        if (written == 0) // a disk that takes nothing more without saying why
            errno = ENOSPC;
        if (written <= 0)
            return lastFailure();
        // A short write moves past the bytes taken and loops for the rest: of 10 bytes with 6
        // written, 4 remain.
        next += written;
        size -= (size_t) written;
    }
    return juce::Result::ok();
}

juce::Result SystemFile::seek (juce::int64 position)
{
    return ::lseek (handle, (off_t) position, SEEK_SET) < 0 ? lastFailure() : juce::Result::ok();
}

juce::Result SystemFile::syncToDisk() { return ::fsync (handle) != 0 ? lastFailure() : juce::Result::ok(); }

juce::Result SystemFile::close()
{
    if (handle == noSystemHandle)
        return juce::Result::ok();
    const bool closed = ::close (handle) == 0;
    // The handle is cleared even when close fails, so the destructor's later close does nothing.
    handle = noSystemHandle;
    return closed ? juce::Result::ok() : lastFailure();
}

juce::Result SystemFile::renameReplacing (const juce::File& from, const juce::File& to)
{
    return ::rename (pathOf (from), pathOf (to)) != 0 ? lastFailure() : juce::Result::ok();
}

void SystemFile::remove (const juce::File& file) { ::unlink (pathOf (file)); }

void SystemFile::syncFolder (const juce::File& folder)
{
    const int folderDescriptor = ::open (pathOf (folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0)
    {
        ::fsync (folderDescriptor);
        ::close (folderDescriptor);
    }
}
#endif
