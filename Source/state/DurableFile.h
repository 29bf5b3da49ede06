#pragma once

#include <juce_core/juce_core.h>

/** Writing and renaming files so that another program, another instance or a crash finds the old
    whole file or the new whole file, never a part of one or none. The results' errors are the
    system's words ("No space left on device"). */
namespace DurableFile
{
/** Puts `bytes` in `target`: writes them to a new hidden file in the same folder (created under a
    name no other writer can be using), makes sure they reached the disk, then renames that file over
    `target` in one step. When any step fails, `target` is as it was and the hidden file is gone. */
juce::Result replace (const juce::File& target, const juce::MemoryBlock& bytes);

/** Renames `from` to `to` in one step, replacing a file `to`. Nothing is deleted first, so a change
    of case alone on a file system that ignores case renames the file rather than losing it. */
juce::Result rename (const juce::File& from, const juce::File& to);
} // namespace DurableFile
