#pragma once

#include "ui/ScreenRoom.h"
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

    /** The largest window that fits `room` with the content's aspect, within the fixed limits (never
        below the smallest size). */
    static juce::Rectangle<int> largestSizeWithin (juce::Rectangle<int> room);

    /** Limits the window to `room` (the user area of the display it is on, less its frame), keeping the
        aspect; a larger window shrinks to fit. Called whenever the window appears or moves. */
    void fitWithin (juce::Rectangle<int> room);

private:
    VeskLookAndFeel lookAndFeel;
    VeskContent content;
    juce::TooltipWindow tooltipWindow { this, 700 };
    ScreenRoom screenRoom { *this, [this] (juce::Rectangle<int> room) { fitWithin (room); } };
};
