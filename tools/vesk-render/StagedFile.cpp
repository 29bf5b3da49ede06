/*
 * Buffers writes to a temporary file created beside the destination, then syncs, closes and
 * renames it over the destination on request. Writes collect in a 64 KiB buffer and go to the file
 * when it would overflow, on flush, on a seek and on finishing. The first failure of any step is
 * kept, and every later write or seek is refused. The file must be finished before it is moved
 * into place. The borrowed stream forwards every call to the same object, so JUCE's writer can
 * delete it without closing the file.
 */
#include "vesk-render/StagedFile.h"

#include <cstring>
#include <random>
#include <utility>

namespace
{
constexpr size_t bufferSize = 65536;

juce::String randomName()
{
    static constexpr char characters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device entropy;
    // sizeof includes the terminating null, so the upper bound of size - 2 selects only the 36
    // letters and digits.
    std::uniform_int_distribution<size_t> pick (0, sizeof (characters) - 2);
    juce::String name (".vesk-");
    for (int i = 0; i < 12; ++i)
        name << characters[pick (entropy)];
    return name;
}

// A name another render took at the same moment is not shared: the next name is tried. The
// permissions are those JUCE's FileOutputStream gives, so the output's are unchanged.
constexpr PendingFile::Naming naming { randomName, 100, SystemFile::Permissions::likeJuceFiles };
} // namespace

StagedFile::StagedFile (const juce::File& destination) : pending (destination, naming)
{
    // The buffer is allocated only when creation succeeded; after a failure it stays empty and
    // write() refuses before touching it.
    if (check (pending.creation(), nullptr))
        buffer.resize (bufferSize);
}

bool StagedFile::check (const juce::Result& result, const char* action)
{
    if (result.wasOk())
        return true;
    // Only the first failure is recorded, so a later close error cannot hide the write error that
    // caused it.
    if (firstFailure.wasOk())
    {
        const auto reason = result.getErrorMessage();
        firstFailure = juce::Result::fail (action == nullptr ? reason : juce::String (action) + ": " + reason);
    }
    return false;
}

bool StagedFile::writeAll (const char* data, size_t numBytes) { return check (pending.file().writeAll (data, numBytes), nullptr); }

bool StagedFile::writeBuffered()
{
    if (firstFailure.failed())
        return false;
    // The count is cleared before writing, so a failed write does not leave bytes counted as still
    // buffered.
    const auto count = std::exchange (bytesBuffered, 0);
    return writeAll (buffer.data(), count);
}

bool StagedFile::write (const void* data, size_t numBytes)
{
    if (firstFailure.failed())
        return false;
    // The buffered bytes are written out first, to keep the order of bytes: with 60000 bytes
    // buffered, a 10000-byte write first flushes the 60000 and then copies the 10000 to the
    // buffer's start.
    if (bytesBuffered + numBytes > buffer.size() && ! writeBuffered())
        return false;

    const auto* bytes = static_cast<const char*> (data);
    // A write as large as the buffer goes straight to the file instead of being copied.
    if (numBytes >= buffer.size())
    {
        if (! writeAll (bytes, numBytes))
            return false;
    }
    else
    {
        std::memcpy (buffer.data() + bytesBuffered, bytes, numBytes);
        bytesBuffered += numBytes;
    }
    position += (juce::int64) numBytes;
    return true;
}

bool StagedFile::setPosition (juce::int64 newPosition)
{
    // The buffer is written out before seeking, so buffered bytes land at the old position, not
    // the new one.
    if (! writeBuffered() || ! check (pending.file().seek (newPosition), "seek"))
        return false;
    position = newPosition;
    return true;
}

juce::Result StagedFile::finishWriting()
{
    auto& file = pending.file();
    // A file that is already closed, or was never created, is not touched again; a second call
    // just reports the kept result.
    if (! file.isOpen())
        return firstFailure;
    // The sync is skipped when the final write failed, but close is still attempted so the handle
    // is released.
    if (writeBuffered())
        check (file.syncToDisk(), "sync to disk");
    check (file.close(), "close");
    return firstFailure;
}

juce::Result StagedFile::moveIntoPlace()
{
    // The rename happens only when every byte was written, synced and closed, so a failure leaves
    // any earlier destination as it was.
    if (finishWriting().wasOk())
        check (pending.moveIntoPlace(), "rename");
    return firstFailure;
}

std::unique_ptr<juce::OutputStream> StagedFile::borrowedStream()
{
    struct Borrowed : juce::OutputStream
    {
        explicit Borrowed (StagedFile& file) : target (file) {}
        void flush() override { target.flush(); }
        bool setPosition (juce::int64 newPosition) override { return target.setPosition (newPosition); }
        juce::int64 getPosition() override { return target.getPosition(); }
        bool write (const void* data, size_t numBytes) override { return target.write (data, numBytes); }
        StagedFile& target;
    };
    return std::make_unique<Borrowed> (*this);
}
