#pragma once

#include "curves/CurveModel.h"
#include "ui/BandSlider.h"
#include "dsp/ParameterSpec.h"
#include "ui/CurveEditor.h"
#include "ui/EditorUndo.h"
#include "ui/ModuleControls.h"
#include "ui/PickBox.h"
#include "ui/PowerButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class VeskAudioProcessor;

/** The editor's panel for one module: the frame both modules share (body, title, enable switch,
    drawable curve with its template chooser, target band) around the module's own controls
    (ShapeControls or SwellControls). It keeps the drawn curve, the processor's point list and the
    module's table in step, and polls the processor eight times a second. */
class ModulePanel : public juce::Component, public juce::Timer
{
public:
    /** The module shown; the numbering is the curve model's. */
    enum class Kind
    {
        Swell = static_cast<int> (CurveKind::swell),
        Shape = static_cast<int> (CurveKind::shape)
    };

    /** With an undo history, every curve edit, template pick and band drag becomes an undoable step. */
    ModulePanel (VeskAudioProcessor& processorToControl, Kind panelKind, EditorUndo* undoHistory = nullptr);
    ~ModulePanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** The template names of this panel's kind; item ID = index + 1, index = template number. */
    std::vector<juce::String> templateNames() const;

    /** Shows the band slider's range as "250 - 1.5k Hz". */
    void updateBandReadout();

    /** Readout text of one band edge: "250", "1.5k", "12k". */
    static juce::String formatBandEdge (double hz);

    /** Shows a curve that has already reached the processor and the module (an undo, a preset). */
    void showCurve (const CurvePoints& points);

    /** The template the module's choice parameter holds now. */
    int chosenTemplate() const;

    /** What the template box adds to the template's name while the curve is not that template's. */
    static constexpr const char* editedNote = " (edited)";

    // The panel's children, reachable by the editor and the tests.
    VeskAudioProcessor& processor;
    const Kind kind;
    const juce::Colour accent;
    const juce::String title;

    CurveEditor curveEditor;
    PowerButton enableButton;
    PickBox templateBox;
    BandSlider bandSlider;
    juce::Label targetLabel, bandReadout;
    std::unique_ptr<ModuleControls> controls;

    int lastFireCount = 0;
    int lastCurvesVersion = 0;

private:
    /** The parameters of the frame's controls for this kind of module. */
    struct FrameParameters
    {
        juce::AudioParameterBool& enable;
        juce::AudioParameterChoice& templateChoice;
        juce::AudioParameterFloat& low;
        juce::AudioParameterFloat& high;
        /** The declaration of both band edges: their range is the band slider's. */
        const FloatSpec& band;
    };
    static FrameParameters frameParameters (juce::AudioProcessorValueTreeState& tree, Kind kind);

    const FrameParameters frame;
    EditorUndo* const undo;
    bool showingStoredCurve = false;

    CurveKind curveKind() const noexcept { return static_cast<CurveKind> (kind); }
    /** Marks the template box's name while the curve differs from the points of the template it shows;
        derived from the curve each time, never saved. */
    void showWhetherEdited();
    /** The drawn curve changed: hand it to the processor and record the step. */
    void takeDrawnCurve();
    const std::atomic<int>& fireCounter() const noexcept;

    void configureTemplateBox();
    void configureBand();

    /** Writes the drawn curve, in the module's units, into the module's table. */
    void pushCurve();
    void chooseTemplate();
    void writeEnable();
    void writeBand();

    void syncEnable();
    void syncBand();
    void showFires();
    void reloadCurves();
};
