#pragma once

#include "dsp/EngineTelemetry.h"
#include "ui/LengthSync.h"
#include "ui/ModuleControls.h"
#include "ui/PanelKnob.h"

#include <memory>

/** The Volume Shape's own controls: one column of length (with its note button), intensity and mix knobs. */
class ShapeControls : public ModuleControls
{
public:
    ShapeControls (juce::AudioProcessorValueTreeState& tree, const EngineTelemetry& telemetry, juce::Colour accent);

    juce::Rectangle<int> layOutBottomRow (juce::Rectangle<int> row, int innerWidth) override;
    int knobBlockWidth() const override { return 84; }
    void layOutKnobs (juce::Rectangle<int> block) override;
    void followParameters() override { lengthSync->updateTooltip(); }

    PanelKnob length, intensity, mix;
    std::unique_ptr<LengthSync> lengthSync;
};
