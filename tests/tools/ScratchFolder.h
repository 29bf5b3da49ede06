#pragma once

#include <juce_core/juce_core.h>

namespace RenderTestSupport
{
/** A fresh, empty folder, deleted with everything in it at the end of the test. */
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();

    const juce::File& folder() const noexcept { return root; }
    juce::File file (const juce::String& name) const { return root.getChildFile (name); }

    /** Names of everything in the folder, sorted: shows leftovers such as temporary files. */
    juce::StringArray contents() const;

private:
    juce::File root;
};

/** The bytes a file holds, or an empty block when there is none. */
juce::MemoryBlock bytesOf (const juce::File& file);

/** `size` bytes of the alphabet over and over, to write into a file and compare with what it holds. */
juce::MemoryBlock pattern (size_t size);
} // namespace RenderTestSupport
