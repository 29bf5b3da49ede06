#pragma once

#include "curves/CurveModel.h"
#include "ui/CurveEditor.h"
#include "ui/PickBox.h"
#include "ui/PowerButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class VeskAudioProcessor;

/** The editor's panel for one module: enable switch, drawable curve with its template chooser, length /
    amount / mix knobs and target band; the Reverse Swell panel adds the engine button, colour and pitch
    knobs and the direction and harmony choosers. It keeps the drawn curve, the processor's point list
    and the module's table in step, and polls the processor eight times a second. */
class ModulePanel : public juce::Component, public juce::Timer
{
public:
    /** The module shown; the numbering is the curve model's. */
    enum class Kind
    {
        Swell = static_cast<int> (CurveKind::swell),
        Shape = static_cast<int> (CurveKind::shape)
    };

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    ModulePanel (VeskAudioProcessor& processorToControl, Kind panelKind);
    ~ModulePanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** The template names of this panel's kind; item ID = index + 1, index = template number. */
    std::vector<juce::String> presetNames() const;

    /** Shows the band slider's range as "250 - 1.5k Hz". */
    void updateBandReadout();

    /** Shows the current engine's name on the mode button, repainting only when it changed. */
    void updateModeButtonText();

    /** Readout text of one band edge: "250", "1.5k", "12k". */
    static juce::String formatBandEdge (double hz);

    // The panel's children, reachable by the editor and the tests.
    VeskAudioProcessor& processor;
    const Kind kind;
    const juce::Colour accent;
    const juce::String title;
    const juce::String prefix;

    CurveEditor curveEditor;
    PowerButton enableButton;
    juce::Slider lengthKnob, amountKnob, mixKnob;
    juce::Label lengthLabel, amountLabel, mixLabel;
    std::unique_ptr<SliderAttachment> lengthAttachment, amountAttachment, mixAttachment;
    PickBox templateBox;
    juce::Slider bandSlider;
    juce::Label targetLabel, bandReadout;

    // Reverse Swell only; the Volume Shape panel never configures or shows these.
    juce::TextButton modeButton;
    juce::AudioParameterChoice* modeParameter = nullptr;
    int lastModeIndex = -1;
    juce::Slider colourKnob;
    juce::Label colourLabel;
    std::unique_ptr<SliderAttachment> colourAttachment;
    juce::Slider pitchKnob;
    juce::Label pitchLabel;
    std::unique_ptr<SliderAttachment> pitchAttachment;
    juce::ComboBox directionBox;
    juce::Label directionLabel;
    std::unique_ptr<ComboBoxAttachment> directionAttachment;
    juce::ComboBox harmonyBox;
    juce::Label harmonyLabel;
    std::unique_ptr<ComboBoxAttachment> harmonyAttachment;

    juce::AudioParameterFloat* loParameter = nullptr;
    juce::AudioParameterFloat* hiParameter = nullptr;
    const juce::String enableParameterID;
    std::atomic<float>* enableValue = nullptr;
    int lastFireCount = 0;
    int lastCurvesVersion = 0;

private:
    CurveKind curveKind() const noexcept { return static_cast<CurveKind> (kind); }
    CurvePoints& processorPoints() noexcept;
    const std::atomic<int>& fireCounter() const noexcept;
    int currentModeIndex() const noexcept;

    void configureKnob (juce::Slider& knob, juce::Label& caption, const juce::String& captionText, const juce::String& parameterID,
                        std::unique_ptr<SliderAttachment>& attachment, const juce::String& suffix);
    /** A chooser bound to a choice parameter, listing its choices, with its caption to the left. */
    void configureChoiceBox (juce::ComboBox& box, juce::Label& caption, const juce::String& captionText, const juce::String& parameterID,
                             std::unique_ptr<ComboBoxAttachment>& attachment, const juce::String& tooltip);
    void configureSwellControls();
    void configureBand();

    /** Writes the drawn curve, in the module's units, into the module's table. */
    void pushCurve();
    void chooseTemplate();
    void writeEnable();
    void writeBand();
    void switchEngine();
    void showHarmonyFor (int modeIndex);

    void syncEnable();
    void syncBand();
    void syncEngine();
    void showFires();
    void reloadCurves();
};
