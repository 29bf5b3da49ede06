#pragma once

#include <juce_core/juce_core.h>

/** Checks on a saved state block before it is handed to the processor, which would ignore a bad one
    silently. */
namespace StateFile
{
/** Why `block` is not a Vesk state (empty when it is one): it must have the "VC2!" envelope with a
    positive length, hold well-formed XML in valid UTF-8, complete to its last ">", and have a "VeskState" or "Parameters" root. */
juce::String problemWith (const juce::MemoryBlock& block);

/** Loads `file` into `block`: a file, or a pipe or device read up to a size far above any state's
    (past it the load stops, "too large"). Returns why that failed or why the contents are not a Vesk
    state, empty on success. */
juce::String load (const juce::File& file, juce::MemoryBlock& block);
} // namespace StateFile
