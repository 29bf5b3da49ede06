// The processor's persisted state and factory presets.
#include "PluginProcessor.h"
#include "state/VeskStateKeys.h"

#include <cmath>

namespace
{
/** False when the XML text of a state block (the part getXmlFromBinary would parse) is not valid
    UTF-8. JUCE 7's UTF-8 reader steps past the end of such text, so its XML parser reads out of
    bounds on a damaged block; like any text that is not well-formed XML, it is refused instead. */
bool hasValidXmlText (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true; // getXmlFromBinary refuses it without reading any text
    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto* text = static_cast<const char*> (data) + 8;
    return storedLength <= 0 || juce::CharPointer_UTF8::isValidString (text, juce::jmin (sizeInBytes - 8, storedLength));
}

/** The tree without PARAM children whose value reads as NaN (a damaged or hand-edited state): NaN
    passes a parameter's range limits unchanged and would reach the audio and the next save as NaN.
    Skipped like other malformed data, such a parameter keeps its current value. */
juce::ValueTree withoutNaNValues (juce::ValueTree tree)
{
    static const juce::Identifier valueKey { "value" };
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (const auto child = tree.getChild (i); child.hasProperty (valueKey) && std::isnan ((double) child.getProperty (valueKey)))
            tree.removeChild (i, nullptr);
    return tree;
}
} // namespace

void VeskAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void VeskAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! hasValidXmlText (data, sizeInBytes))
        return;
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (parameters.state.getType()))
            parameters.replaceState (withoutNaNValues (juce::ValueTree::fromXml (*xml)));
}

void VeskAudioProcessor::applyFactoryPreset (int index) { juce::ignoreUnused (index); }
