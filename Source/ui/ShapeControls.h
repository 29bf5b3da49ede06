#pragma once

#include "ui/ModuleControls.h"
#include "ui/PanelKnob.h"

/** The Volume Shape's own controls: one column of length, intensity and mix knobs. */
class ShapeControls : public ModuleControls
{
public:
    ShapeControls (juce::AudioProcessorValueTreeState& tree, juce::Colour accent);

    juce::Rectangle<int> layOutBottomRow (juce::Rectangle<int> row, int innerWidth) override;
    int knobBlockWidth() const override { return 84; }
    void layOutKnobs (juce::Rectangle<int> block) override;

    PanelKnob length, intensity, mix;
};
