#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VeskAudioProcessor;

/** The strip under the header: a scrolling four-second picture of the output level, with a column in
    the module's accent wherever the Reverse Swell or the Volume Shape fired. One slot per 16 ms tick. */
class OnsetVisualizer : public juce::Component, public juce::Timer
{
public:
    static constexpr int historySize = 240;

    explicit OnsetVisualizer (VeskAudioProcessor& processorToWatch);
    ~OnsetVisualizer() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    /** The fire columns, oldest tick first; where both modules fired, the shape accent covers the swell's. */
    void fillFireColumns (juce::Graphics& g, float columnWidth) const;

    VeskAudioProcessor& processor;
    std::array<float, historySize> levelHistory {};
    std::array<float, historySize> swellMarks {};
    std::array<float, historySize> shapeMarks {};
    int writeIndex = 0;
    int lastSwellCount = 0;
    int lastShapeCount = 0;
};
