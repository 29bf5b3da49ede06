/*
 * Writes a file through a hidden sibling that is synced and then renamed over the target, and
 * syncs the folder after a rename so the rename itself reaches the disk. Each step runs only while
 * every earlier one succeeded, and the first failure is the result returned.
 */
#include "state/DurableFile.h"

#include "state/PendingFile.h"

#include <random>

namespace
{
juce::String randomName()
{
    std::random_device randomness;
    // The random_device output is widened to int64 before hex formatting and padded to at least
    // eight digits.
    return ".vesk-partial-" + juce::String::toHexString ((juce::int64) randomness()).paddedLeft ('0', 8);
}

// The leading dot hides the file from a POSIX system's listings; Windows shows it, which does no harm.
constexpr PendingFile::Naming naming { randomName, 16, SystemFile::Permissions::userDefault };
} // namespace

namespace DurableFile
{
juce::Result replace (const juce::File& target, const juce::MemoryBlock& bytes)
{
    PendingFile pending (target, naming);
    auto& file = pending.file();
    auto result = pending.creation();
    if (result.wasOk())
        result = file.writeAll (bytes.getData(), bytes.getSize());
    if (result.wasOk())
        result = file.syncToDisk();
    // The file is closed even after a failed write or sync, but a close error becomes the result
    // only when nothing failed before it.
    if (const auto closed = file.close(); result.wasOk())
        result = closed;
    if (result.wasOk())
        result = pending.moveIntoPlace();
    if (result.wasOk())
        SystemFile::syncFolder (target.getParentDirectory());
    return result;
}

juce::Result rename (const juce::File& from, const juce::File& to)
{
    const auto renamed = SystemFile::renameReplacing (from, to);
    if (renamed.wasOk())
        SystemFile::syncFolder (to.getParentDirectory());
    return renamed;
}
} // namespace DurableFile
