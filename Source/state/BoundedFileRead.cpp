#include "state/BoundedFileRead.h"

#include "state/ReadSource.h"

#include <algorithm>

namespace
{
constexpr size_t firstStreamChunk = 64 * 1024;
} // namespace

namespace BoundedFileRead
{
Outcome read (const juce::File& file, size_t largestSize, Sources sources, juce::MemoryBlock& bytes)
{
    bytes.reset();
    ReadSource source;
    if (const auto opened = source.open (file, sources); opened.problem != Problem::none)
        return opened;
    const auto regularSize = source.regularFileSize();
    if (regularSize.has_value() && *regularSize > largestSize)
        return { Problem::tooLarge, {} };

    // Room for one byte past the limit at most: reading it shows the source is too large (a regular
    // file may also have grown since its size was taken).
    const size_t room = largestSize + 1;
    size_t filled = 0;
    bytes.setSize (std::min (room, regularSize.has_value() ? (size_t) *regularSize + 1 : firstStreamChunk));
    for (;;)
    {
        if (filled == bytes.getSize())
            bytes.setSize (std::min (room, 2 * filled));
        size_t got = 0;
        if (const auto readNow = source.readSome (static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled, got);
            readNow.problem != Problem::none)
        {
            bytes.reset();
            return readNow;
        }
        if (got == 0)
            break;
        filled += got;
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
