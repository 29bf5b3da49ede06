#pragma once

#include "dsp/ParameterSpec.h"
#include "ui/Knob.h"
#include "ui/LevelMeter.h"
#include "ui/ModulePanel.h"
#include "ui/OnsetVisualizer.h"
#include "ui/PresetBox.h"
#include "ui/TriggerLamp.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class VeskAudioProcessor;

/** Everything the plug-in window shows, laid out once for 760 x 634 design pixels: header, onset view,
    both module panels, the trigger row (source box and knobs), output gain, meters, preset, bypass,
    latency and own tempo controls.
    The editor scales it as a whole. Polls the processor at 30 Hz for the onset lamp. */
class VeskContent : public juce::Component, public juce::Timer
{
public:
    static constexpr int designWidth = 760;
    static constexpr int designHeight = 634;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    explicit VeskContent (VeskAudioProcessor& processorToControl);
    ~VeskContent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    /** Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo (Cmd on macOS). */
    bool keyPressed (const juce::KeyPress& key) override;
    /** Tab and Shift+Tab follow the reading order: rows from the top, each module panel as a whole. */
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // The children, reachable by the editor and the tests.
    VeskAudioProcessor& processor;
    EditorUndo undo;
    std::unique_ptr<ModulePanel> swellPanel, shapePanel;
    std::unique_ptr<OnsetVisualizer> onsetVisualizer;

    Knob thresholdKnob, sensitivityKnob, minIntervalKnob, probabilityKnob, mutationKnob, dynamicsKnob, kneeKnob;
    juce::Label thresholdLabel, sensitivityLabel, minIntervalLabel, probabilityLabel, mutationLabel, dynamicsLabel, kneeLabel;
    std::unique_ptr<SliderAttachment> thresholdAttachment, sensitivityAttachment, minIntervalAttachment, probabilityAttachment,
        mutationAttachment, dynamicsAttachment, kneeAttachment;
    Knob loHzKnob, hiHzKnob;
    juce::Label loHzLabel, hiHzLabel;
    std::unique_ptr<SliderAttachment> loHzAttachment, hiHzAttachment;
    Knob gainKnob;
    juce::Label gainLabel;
    std::unique_ptr<SliderAttachment> gainAttachment;

    PresetBox presetBox { processor };
    juce::TextButton bypassButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    juce::ComboBox latencyBox, sourceBox;
    juce::Label latencyLabel, sourceLabel;
    std::unique_ptr<ComboBoxAttachment> latencyAttachment, sourceAttachment;
    /** Vesk's own tempo, dimmed while the host gives one. */
    Knob tempoField;
    juce::Label tempoLabel;
    std::unique_ptr<SliderAttachment> tempoAttachment;

    std::unique_ptr<LevelMeter> inputMeter, outputMeter;

    int lastOnsetCount = 0;
    float onsetFlash = 0.0f;
    TriggerLamp lamp;

private:
    /** One knob of the trigger row (slot 0..8) or the output gain (no slot). */
    struct KnobRow
    {
        juce::Slider& slider;
        juce::Label& label;
        std::unique_ptr<SliderAttachment>& attachment;
        const char* labelText;
        const FloatSpec& definition;
        const char* suffix;
        juce::Colour fill;
        int slot;
        const char* tooltip;
    };
    static constexpr int gainSlot = -1;
    static constexpr float captionHeight = 11.0f;

    /** The knob table, in the order the knobs are configured. */
    std::vector<KnobRow> knobs();

    void configureKnob (juce::Slider& slider, juce::Label& label, const juce::String& labelText, const FloatSpec& definition,
                        std::unique_ptr<SliderAttachment>& attachment, const juce::String& suffix, juce::Colour fill);
    void configurePresetBox();
    void configureBypass();
    /** A box for a choice parameter, with its caption on its left. */
    void configureChoiceBox (juce::ComboBox& box, juce::Label& caption, const juce::String& captionText, const juce::String& title,
                             const ChoiceSpec& definition, const juce::StringArray& items, const juce::String& tooltip,
                             std::unique_ptr<ComboBoxAttachment>& attachment);
    /** A caption left of the control it names, in the text colour. */
    void addCaption (juce::Label& caption, const juce::String& text);
    void configureTempoField();
    /** Enables the tempo field while the engine follows it, and says in its tooltip which tempo it follows. */
    void showTempoSource();
    /** A factory preset, its curves and every parameter it writes as one undoable step. */
    void applyFactoryPresetAsOneStep (int index);

    void paintEmblem (juce::Graphics& g, juce::Point<float> origin) const;
    void paintTitle (juce::Graphics& g, juce::Rectangle<float> textArea) const;
};
