#include "state/StateXml.h"

namespace
{
// The magic number of JUCE's state envelope ("VC2!" read as a little-endian integer).
constexpr juce::uint32 stateMagic = 0x21324356;
constexpr int envelopeHeaderSize = 8;
} // namespace

std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= envelopeHeaderSize || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return {};

    const auto storedLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (storedLength <= 0)
        return {};

    const auto* textStart = static_cast<const char*> (data) + envelopeHeaderSize;
    const int textLength = juce::jmin (sizeInBytes - envelopeHeaderSize, storedLength);
    if (! juce::CharPointer_UTF8::isValidString (textStart, textLength))
        return {};

    // A complete document always ends with the ">" of its root.
    const auto text = juce::String::fromUTF8 (textStart, textLength);
    if (! text.trimEnd().endsWithChar ('>'))
        return {};

    return juce::parseXML (text);
}

void writeStateXml (const juce::XmlElement& xml, juce::MemoryBlock& block)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) stateMagic);
    out.writeInt (0); // the text length, known once the text is written
    xml.writeTo (out, juce::XmlElement::TextFormat().singleLine());
    out.writeByte (0);

    block = out.getMemoryBlock();
    const auto textLength = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (block.getSize() - envelopeHeaderSize - 1));
    block.copyFrom (&textLength, 4, sizeof (textLength));
}
