#include "PluginEditor.h"

#include "PluginProcessor.h"

VeskAudioProcessorEditor::VeskAudioProcessorEditor (VeskAudioProcessor& processor)
    : juce::GenericAudioProcessorEditor (processor)
{
}
