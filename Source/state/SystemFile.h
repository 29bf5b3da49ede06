#pragma once

#include "state/SystemHandle.h"

/** A file opened for writing through the system's own calls (POSIX, or Win32 on Windows), for the
    writers that must see every failure: each step reports one in the system's words ("No space left
    on device"). JUCE's FileOutputStream will not do for them: it drops the result of the flushes its
    seeks and its destructor make, and never checks the close. Closed when destroyed. */
class SystemFile
{
public:
    /** The permissions a new file gets (Windows gives it those of its folder whatever is asked). */
    enum class Permissions
    {
        userDefault,  ///< what any file the user creates gets: 0666 less the umask
        likeJuceFiles ///< what JUCE's FileOutputStream creates files with: 0644 less the umask
    };

    SystemFile() = default;
    ~SystemFile();
    SystemFile (const SystemFile&) = delete;
    SystemFile& operator= (const SystemFile&) = delete;

    /** Creates `file` and opens it for writing. Fails when anything has that name already, and then
        sets `nameTaken`, so that a caller picking names can tell that from other failures. */
    juce::Result createNew (const juce::File& file, Permissions permissions, bool& nameTaken);

    bool isOpen() const noexcept { return handle != noSystemHandle; }

    /** Writes every byte, going on where a write stopped short (the next write says why it did). */
    juce::Result writeAll (const void* data, size_t size);

    juce::Result seek (juce::int64 position);

    /** Returns once everything written has reached the disk. */
    juce::Result syncToDisk();

    /** Closes the file, if open: a network file system may report a failed write only here. */
    juce::Result close();

    /** Renames `from` to `to` in one step, replacing a file `to` (never a folder). Nothing is deleted
        first, so a change of case alone on a file system that ignores case renames the file rather
        than losing it. */
    static juce::Result renameReplacing (const juce::File& from, const juce::File& to);

    /** Deletes a file, if it is there. */
    static void remove (const juce::File& file);

    /** Makes the renames done in `folder` survive a crash. Best effort: some file systems cannot sync
        a folder, and the rename is done by then; a crash would at worst bring back the old file. */
    static void syncFolder (const juce::File& folder);

private:
    SystemHandle handle = noSystemHandle;
};
