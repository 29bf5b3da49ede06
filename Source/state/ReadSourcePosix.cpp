/*
 * Opens the source with POSIX calls and checks what it is twice: with stat on the path before
 * opening, and again with fstat on the open descriptor, because the path may name something else
 * by the time it is opened. Reads are retried when a signal interrupts them.
 */
#include "state/ReadSource.h"

#if ! JUCE_WINDOWS
    #include "state/SystemError.h"

    #include <cerrno>
    #include <fcntl.h>
    #include <sys/stat.h>
    #include <unistd.h>

using BoundedFileRead::Outcome;
using BoundedFileRead::Problem;

namespace
{
// Reads errno through lastSystemError, so it must run straight after the failing call, before
// anything else can change errno.
Outcome unreadable() { return { Problem::unreadable, lastSystemError() }; }
} // namespace

ReadSource::~ReadSource()
{
    if (handle != noSystemHandle)
        ::close (handle);
}

Outcome ReadSource::open (const juce::File& file, BoundedFileRead::Sources sources)
{
    const bool regularOnly = sources == BoundedFileRead::Sources::regularFilesOnly;
    const auto* path = file.getFullPathName().toRawUTF8();
    struct stat info {};
    if (::stat (path, &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Outcome { Problem::missing, {} } : unreadable();
    if (S_ISDIR (info.st_mode))
        return { Problem::directory, {} };
    if (regularOnly && ! S_ISREG (info.st_mode))
        return { Problem::notRegularFile, {} };

    // Without O_NONBLOCK, opening a pipe put in the file's place since the check would wait for a writer.
    handle = ::open (path, O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    if (handle == noSystemHandle || ::fstat (handle, &info) != 0)
        return unreadable();
    if (S_ISDIR (info.st_mode))
        return { Problem::directory, {} };
    const bool regular = S_ISREG (info.st_mode);
    if (regularOnly && ! regular)
        return { Problem::notRegularFile, {} };
    // Only a regular file gets a size; a device or pipe leaves regularSize empty.
    if (regular)
        regularSize = (juce::uint64) info.st_size;
    return {};
}

Outcome ReadSource::readSome (void* into, size_t room, size_t& got)
{
    for (;;)
    {
        const auto count = ::read (handle, into, room);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return unreadable();
        got = (size_t) count;
        return {};
    }
}
#endif
