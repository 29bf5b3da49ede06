#include "state/DurableFile.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace
{
juce::Result systemFailure (int error) { return juce::Result::fail (std::generic_category().message (error)); }

juce::Result writeAll (int descriptor, const juce::MemoryBlock& bytes)
{
    const auto* next = static_cast<const char*> (bytes.getData());
    for (auto left = bytes.getSize(); left > 0;)
    {
        const auto written = ::write (descriptor, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return systemFailure (errno);
        if (written == 0) // a disk that takes nothing more without saying why
            return systemFailure (ENOSPC);
        next += written;
        left -= (size_t) written;
    }
    return juce::Result::ok();
}

/** Makes a rename in `folder` survive a crash. Best effort: some file systems cannot sync a folder,
    and the rename is done by then; a crash would at worst bring back the old whole file. */
void syncFolder (const juce::File& folder)
{
    const int descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0)
    {
        ::fsync (descriptor);
        ::close (descriptor);
    }
}

/** Creates a new hidden file in `folder` for writing, under a name nobody else has (O_EXCL). */
int createTemporaryIn (const juce::File& folder, juce::File& temporary)
{
    std::random_device randomness;
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        temporary = folder.getChildFile (".vesk-partial-" + juce::String::toHexString ((juce::int64) randomness()).paddedLeft ('0', 8));
        // 0666 less the umask: the permissions any file the user creates gets.
        const int descriptor = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    errno = EEXIST;
    return -1;
}
} // namespace

namespace DurableFile
{
juce::Result replace (const juce::File& target, const juce::MemoryBlock& bytes)
{
    juce::File temporary;
    const int descriptor = createTemporaryIn (target.getParentDirectory(), temporary);
    if (descriptor < 0)
        return systemFailure (errno);

    auto result = writeAll (descriptor, bytes);
    if (result.wasOk() && ::fsync (descriptor) != 0)
        result = systemFailure (errno);
    if (::close (descriptor) != 0 && result.wasOk()) // a network file system may report a failed write only here
        result = systemFailure (errno);
    if (result.wasOk() && ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        result = systemFailure (errno);

    if (result.failed())
        ::unlink (temporary.getFullPathName().toRawUTF8());
    else
        syncFolder (target.getParentDirectory());
    return result;
}

juce::Result rename (const juce::File& from, const juce::File& to)
{
    if (::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) != 0)
        return systemFailure (errno);
    syncFolder (to.getParentDirectory());
    return juce::Result::ok();
}
} // namespace DurableFile
