#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The XML inside a saved state block, read as JUCE's AudioProcessor::getXmlFromBinary reads it but
    guarded against what a damaged block holds: text that is not valid UTF-8 (JUCE 7's reader runs past
    its end) and text cut short (JUCE's parser accepts a document whose root start tag or closing tags
    are incomplete). Null when the block is not a readable state. Every reader of state blocks uses it:
    a state is untrusted input. */
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);

/** Replaces `block` with `xml` in the state envelope, byte for byte as JUCE's
    AudioProcessor::copyXmlToBinary writes it (magic, text length, one-line text, terminator), without
    needing the module that hosts processors. */
void writeStateXml (const juce::XmlElement& xml, juce::MemoryBlock& block);
