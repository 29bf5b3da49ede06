#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A thin horizontal bar showing a linear peak level (0..1 full scale) read from a callable. The bar
    rises at once and falls by 15 % per 33 ms tick; it repaints only when it moved. */
class LevelMeter : public juce::Component, public juce::Timer
{
public:
    explicit LevelMeter (std::function<float()> levelSource);
    ~LevelMeter() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** The displayed level after the meter's own fall. */
    float getLevel() const noexcept { return level; }

    /** The bar colour for a level: the accent, amber above 0.8, red above 0.95. */
    static juce::Colour barColour (float level) noexcept;

private:
    std::function<float()> source;
    float level = 0.0f;
};
