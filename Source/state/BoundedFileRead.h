#pragma once

#include <juce_core/juce_core.h>

/** Reads a whole file into memory, never more than a given size: a device or a pipe named where a
    file was expected can neither block the reader nor fill the memory. */
namespace BoundedFileRead
{
enum class Sources
{
    regularFilesOnly, ///< devices, pipes and sockets are refused, never waited on
    streamsToo        ///< pipes and devices are read like files, up to the size limit
};

enum class Problem
{
    none,
    missing,
    directory,
    notRegularFile,
    tooLarge,
    unreadable
};

struct Outcome
{
    Problem problem = Problem::none;
    juce::String systemReason; ///< the system's words for an unreadable file ("Permission denied")
};

/** Replaces `bytes` with the contents of `file` (links followed). A file or stream of more than
    `largestSize` bytes is refused as soon as that shows, without reading the rest. On any problem
    `bytes` is left empty. */
Outcome read (const juce::File& file, size_t largestSize, Sources sources, juce::MemoryBlock& bytes);
} // namespace BoundedFileRead
