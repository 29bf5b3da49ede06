#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The lamp of the trigger row: lit in the trigger amber by each detected hit, fading with the level
    its owner gives it. It carries a tooltip saying so. */
class TriggerLamp : public juce::Component, public juce::SettableTooltipClient
{
public:
    TriggerLamp();

    /** How lit the lamp is, 0 (off) to 1; repaints only on a change. */
    void setLevel (float newLevel);

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    float level = 0.0f;
};
