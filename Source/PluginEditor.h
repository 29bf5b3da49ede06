#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VeskAudioProcessor;

/** The plug-in window. */
class VeskAudioProcessorEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit VeskAudioProcessorEditor (VeskAudioProcessor& processor);
};
