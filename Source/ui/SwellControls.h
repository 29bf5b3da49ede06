#pragma once

#include "dsp/EngineTelemetry.h"
#include "ui/LengthSync.h"
#include "ui/ModuleControls.h"
#include "ui/PanelKnob.h"

#include <memory>

/** The Reverse Swell's own controls: the engine button beside the template box, the direction chooser
    (and in the Spectral engine the harmony chooser) above the band, and two columns of knobs, the
    length's with its note button. */
class SwellControls : public ModuleControls
{
public:
    SwellControls (juce::AudioProcessorValueTreeState& tree, const EngineTelemetry& telemetry, juce::Colour accent);

    juce::Rectangle<int> layOutBottomRow (juce::Rectangle<int> row, int innerWidth) override;
    void layOutRowsAboveBottom (juce::Rectangle<int>& area, int innerWidth) override;
    int knobBlockWidth() const override { return 144; }
    void layOutKnobs (juce::Rectangle<int> block) override;
    void followParameters() override;

    /** Shows the current engine's name on the mode button, repainting only when it changed. */
    void updateModeButtonText();

    PanelKnob length, reverb, colour, pitch, mix;
    std::unique_ptr<LengthSync> lengthSync;
    juce::TextButton modeButton;
    juce::ComboBox directionBox, harmonyBox;
    juce::Label directionLabel, harmonyLabel;

private:
    int currentModeIndex() const noexcept;
    void switchEngine();
    void showHarmonyFor (int modeIndex);
    /** Lays the whole panel out again: the chooser row splits in two for the Spectral engine. */
    void relayOutPanel();

    juce::AudioParameterChoice& modeParameter;
    int lastModeIndex = -1;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> directionAttachment, harmonyAttachment;
};
