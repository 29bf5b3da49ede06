#pragma once

#include "state/PendingFile.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** A file written under a temporary name beside its destination and moved onto it only once every
    byte is on disk, so a failed or interrupted write leaves no partial file and an existing
    destination untouched.

    Every write, the final flush, the sync and the close are checked (see SystemFile for why JUCE's
    FileOutputStream will not do). */
class StagedFile : public juce::OutputStream
{
public:
    /** Creates the temporary file in the destination's folder, exclusively, under a short hidden name
        (".vesk-" and 12 random characters) that fits whatever the length of the destination's name.
        Check status() before writing. */
    explicit StagedFile (const juce::File& destination);

    /** Removes the temporary file unless it was moved into place. */
    ~StagedFile() override = default;

    /** Ok, or the first failure (of creating, writing, syncing or closing the file), after which every
        write is refused. */
    const juce::Result& status() const noexcept { return firstFailure; }

    /** Writes out what is buffered, syncs it to disk and closes the file; returns status(). */
    juce::Result finishWriting();

    /** Finishes writing if that is not done, then renames the temporary file onto the destination,
        replacing any file there; returns status(). */
    juce::Result moveIntoPlace();

    /** A stream that writes into this file without owning it, for JUCE's AudioFormatWriter: that
        deletes its stream as it completes the WAV header, and the file must still be checked and moved
        after that. */
    std::unique_ptr<juce::OutputStream> borrowedStream();

    bool write (const void* data, size_t numBytes) override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    /** Writes out what is buffered; the sync to disk waits for finishWriting(). */
    void flush() override { writeBuffered(); }

private:
    bool writeBuffered();
    bool writeAll (const char* data, size_t numBytes);
    /** Keeps the first failure, its reason after what was being done ("seek: ..."), if anything;
        returns whether `result` was ok. */
    bool check (const juce::Result& result, const char* action);

    PendingFile pending;
    juce::Result firstFailure = juce::Result::ok();
    std::vector<char> buffer;
    size_t bytesBuffered = 0;
    juce::int64 position = 0;
};
