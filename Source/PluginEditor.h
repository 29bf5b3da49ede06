#pragma once

#include "ui/VeskContent.h"
#include "ui/VeskLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VeskAudioProcessor;

/** The plug-in window: holds the fixed-size content and scales it uniformly by the window height, so
    the design is laid out once and only ever zoomed. */
class VeskAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int minimumWidth = 520, maximumWidth = 1600;
    static constexpr int minimumHeight = 434, maximumHeight = 1335;

    explicit VeskAudioProcessorEditor (VeskAudioProcessor& processorToEdit);
    ~VeskAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    VeskContent& getContent() noexcept { return content; }

private:
    VeskLookAndFeel lookAndFeel;
    VeskContent content;
    juce::TooltipWindow tooltipWindow { this, 700 };
};
