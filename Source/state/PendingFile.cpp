/*
 * Claims a fresh random name beside the destination by creating the file exclusively, renames it
 * onto the destination when asked, and deletes it on destruction unless it was moved.
 */
#include "state/PendingFile.h"

PendingFile::PendingFile (const juce::File& destinationFile, const Naming& naming) : destination (destinationFile)
{
    const auto folder = destination.getParentDirectory();
    bool nameTaken = true;
    for (int attempt = 0; attempt < naming.attempts && nameTaken; ++attempt)
    {
        temporary = folder.getChildFile (naming.randomName());
        created = opened.createNew (temporary, naming.permissions, nameTaken);
    }
    // Clearing the name when every attempt failed keeps the destructor from deleting a file that
    // another writer holds under the last name tried.
    if (created.failed())
        temporary = juce::File();
}

PendingFile::~PendingFile()
{
    opened.close(); // Windows deletes no open file
    if (! moved && temporary != juce::File())
        SystemFile::remove (temporary);
}

juce::Result PendingFile::moveIntoPlace()
{
    if (moved)
        return juce::Result::ok();
    const auto renamed = SystemFile::renameReplacing (temporary, destination);
    moved = renamed.wasOk();
    return renamed;
}
