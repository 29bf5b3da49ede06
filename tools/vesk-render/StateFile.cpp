/*
 * Reads a state file within a size limit and checks that it holds a Vesk state before it is used.
 * The checks run in order: an 8-byte header made of "VC2!" and a little-endian length, then
 * well-formed XML inside, then the expected root element. Each failure is returned as a sentence
 * for the user, and an empty text means the block can be restored.
 */
#include "vesk-render/StateFile.h"

#include "state/BoundedFileRead.h"
#include "state/StateXml.h"
#include "state/VeskStateKeys.h"

#include <cstring>

namespace
{
// Four bytes of "VC2!" followed by a four-byte little-endian length; a block no longer than this
// holds no payload.
constexpr size_t envelopeHeaderSize = 8;
constexpr size_t largestStateFileSize = 64 * 1024 * 1024; // far above any real state
} // namespace

namespace StateFile
{
juce::String problemWith (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*> (block.getData());
    if (block.getSize() <= envelopeHeaderSize)
        return "not a Vesk state (too short)";
    if (std::memcmp (bytes, "VC2!", 4) != 0)
        return "not a Vesk state (no \"VC2!\" header)";

    // Read as signed 32 bits, so a length with its top bit set is negative and is rejected with a
    // zero length.
    const auto storedLength = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (storedLength <= 0)
        return "not a Vesk state (its header gives no length)";

    // The plug-in's own guarded reader: JUCE's getXmlFromBinary reads past the end of damaged text.
    const auto xml = readStateXml (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return "not a Vesk state (no well-formed XML inside)";

    // Both a whole state's root and a parameters-only root are accepted.
    if (! xml->hasTagName (VeskStateKeys::kRoot.toString()) && ! xml->hasTagName (VeskStateKeys::kApvts.toString()))
        return "not a Vesk state (its root element is <" + xml->getTagName() + ">, not <VeskState> or <Parameters>)";
    return {};
}

juce::String load (const juce::File& file, juce::MemoryBlock& block)
{
    // Pipes are read too: a shell's `--state <(...)` names one.
    const auto read = BoundedFileRead::read (file, largestStateFileSize, BoundedFileRead::Sources::streamsToo, block);
    switch (read.problem)
    {
        case BoundedFileRead::Problem::none: return problemWith (block);
        case BoundedFileRead::Problem::missing: return "no such file";
        case BoundedFileRead::Problem::directory: return "is a directory, not a file";
        case BoundedFileRead::Problem::notRegularFile: return "is not a regular file";
        // The limit is shifted right by 20 bits to print it in MB: 64 * 1024 * 1024 >> 20 gives
        // 64.
        case BoundedFileRead::Problem::tooLarge: return "too large to be a Vesk state (more than " + juce::String (largestStateFileSize >> 20) + " MB)";
        case BoundedFileRead::Problem::unreadable: return "cannot read it (" + read.systemReason + ")";
    }
    return {};
}
} // namespace StateFile
