#include "state/BoundedFileRead.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace
{
using BoundedFileRead::Outcome;
using BoundedFileRead::Problem;

Outcome unreadable (int error) { return { Problem::unreadable, std::generic_category().message (error) }; }

struct ScopedDescriptor
{
    ~ScopedDescriptor() { ::close (descriptor); }
    int descriptor;
};

constexpr size_t firstStreamChunk = 64 * 1024;
} // namespace

namespace BoundedFileRead
{
Outcome read (const juce::File& file, size_t largestSize, Sources sources, juce::MemoryBlock& bytes)
{
    bytes.reset();
    const bool regularOnly = sources == Sources::regularFilesOnly;
    const auto* path = file.getFullPathName().toRawUTF8();
    struct stat info {};
    if (::stat (path, &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Outcome { Problem::missing, {} } : unreadable (errno);
    if (S_ISDIR (info.st_mode))
        return { Problem::directory, {} };
    if (regularOnly && ! S_ISREG (info.st_mode))
        return { Problem::notRegularFile, {} };

    // Without O_NONBLOCK, opening a pipe put in the file's place since the check would wait for a writer.
    const int descriptor = ::open (path, O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    if (descriptor < 0)
        return unreadable (errno);
    const ScopedDescriptor closer { descriptor };
    if (::fstat (descriptor, &info) != 0)
        return unreadable (errno);
    if (S_ISDIR (info.st_mode))
        return { Problem::directory, {} };
    const bool regular = S_ISREG (info.st_mode);
    if (regularOnly && ! regular)
        return { Problem::notRegularFile, {} };
    if (regular && (juce::uint64) info.st_size > largestSize)
        return { Problem::tooLarge, {} };

    // Room for one byte past the limit at most: reading it shows the source is too large (a regular
    // file may also have grown since its size was taken).
    const size_t room = largestSize + 1;
    size_t filled = 0;
    bytes.setSize (std::min (room, regular ? (size_t) info.st_size + 1 : firstStreamChunk));
    for (;;)
    {
        if (filled == bytes.getSize())
            bytes.setSize (std::min (room, 2 * filled));
        const auto got = ::read (descriptor, static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            bytes.reset();
            return unreadable (errno);
        }
        if (got == 0)
            break;
        filled += (size_t) got;
        if (filled > largestSize)
        {
            bytes.reset();
            return { Problem::tooLarge, {} };
        }
    }
    bytes.setSize (filled);
    return {};
}
} // namespace BoundedFileRead
