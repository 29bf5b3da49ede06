#pragma once

#include "state/SystemFile.h"

/** A new file beside its destination, under a temporary name nothing else has (the name is taken by
    creating the file exclusively, so two writers never share one), renamed onto the destination once
    written. Until then the destination is as it was; the file is removed when the PendingFile goes
    without having been moved. */
class PendingFile
{
public:
    struct Naming
    {
        juce::String (*randomName)(); ///< a name for the file in the destination's folder
        int attempts;                 ///< names tried, each new, before giving up
        SystemFile::Permissions permissions;
    };

    /** Creates the file in the destination's folder. Check creation() before writing. */
    PendingFile (const juce::File& destination, const Naming& naming);

    /** Closes the file and removes it unless it was moved into place. */
    ~PendingFile();

    PendingFile (const PendingFile&) = delete;
    PendingFile& operator= (const PendingFile&) = delete;

    /** Ok, or why no file could be created; "File exists" when every name tried was taken. */
    const juce::Result& creation() const noexcept { return created; }

    /** The file, open for writing once created. */
    SystemFile& file() noexcept { return opened; }

    /** Renames the file onto the destination, replacing any file there; once that is done, further
        calls do nothing. Close the file first: Windows renames no open file. */
    juce::Result moveIntoPlace();

private:
    juce::File destination, temporary;
    SystemFile opened;
    juce::Result created = juce::Result::ok();
    bool moved = false;
};
