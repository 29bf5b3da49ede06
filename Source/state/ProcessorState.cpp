// The processor's persisted state and factory presets.
#include "PluginProcessor.h"
#include "state/VeskStateKeys.h"

void VeskAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void VeskAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (parameters.state.getType()))
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

void VeskAudioProcessor::applyFactoryPreset (int index) { juce::ignoreUnused (index); }
