#include "tools/ScratchFolder.h"

#include <random>
#include <stdexcept>

namespace RenderTestSupport
{
namespace
{
/** A folder under a name no other test process picks (64 random bits): ctest runs the tests side by
    side, and a shared folder would be deleted under a running test. */
juce::File makeUniqueTemporaryFolder()
{
    std::random_device randomness;
    const auto bits = ((juce::uint64) randomness() << 32) | (juce::uint64) randomness();
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("vesk-render-test-" + juce::String::toHexString ((juce::int64) bits).paddedLeft ('0', 16));
    if (folder.exists() || folder.createDirectory().failed())
        throw std::runtime_error ("cannot create the scratch folder " + folder.getFullPathName().toStdString());
    return folder;
}
} // namespace

ScratchFolder::ScratchFolder() : root (makeUniqueTemporaryFolder()) {}

ScratchFolder::~ScratchFolder() { root.deleteRecursively(); }

juce::StringArray ScratchFolder::contents() const
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (root, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    return names;
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

juce::MemoryBlock pattern (size_t size)
{
    juce::MemoryBlock block (size);
    for (size_t i = 0; i < size; ++i)
        block[i] = (char) ('a' + i % 26);
    return block;
}
} // namespace RenderTestSupport
