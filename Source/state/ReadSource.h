#pragma once

#include "state/BoundedFileRead.h"
#include "state/SystemHandle.h"

#include <optional>

/** The file, device or pipe that BoundedFileRead reads, opened through the system's own calls so that
    what it is shows before a byte is read. Closed when destroyed. */
class ReadSource
{
public:
    ReadSource() = default;
    ~ReadSource();
    ReadSource (const ReadSource&) = delete;
    ReadSource& operator= (const ReadSource&) = delete;

    /** Opens `file` (links followed), or says why not: missing (the file or a folder on its path), a
        directory, not a regular file when only those are wanted, or unreadable in the system's words.
        Where only regular files are wanted, never waits for a pipe's writer. */
    BoundedFileRead::Outcome open (const juce::File& file, BoundedFileRead::Sources sources);

    /** The size of a regular file; nothing for a stream, whose size shows only as it is read. */
    std::optional<juce::uint64> regularFileSize() const noexcept { return regularSize; }

    /** Reads at most `room` bytes into `into`, and sets `got` to the count; 0 at the end. */
    BoundedFileRead::Outcome readSome (void* into, size_t room, size_t& got);

private:
    SystemHandle handle = noSystemHandle;
    std::optional<juce::uint64> regularSize;
};
