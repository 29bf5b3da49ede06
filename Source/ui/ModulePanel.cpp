/*
 * Builds one module's panel: the enable button, template box, band slider and curve editor around
 * a ModuleControls child, all bound to that kind's parameters. Edits made here are written as host
 * gestures and, given an undo history, recorded as steps. The drawn curve moves editor → processor
 * point list → module table through `takeDrawnCurve` and `pushCurve`. An 8 Hz timer pulls host
 * changes back: enable, band, the module's own parameters, onset flashes and a changed curve list.
 * `showingStoredCurve` keeps curves that arrive from the processor from being pushed or recorded
 * again.
 */
#include "ui/ModulePanel.h"

#include "PluginProcessor.h"
#include "params/TypedParameters.h"
#include "ui/ModuleEdits.h"
#include "ui/PanelKnob.h"
#include "ui/ShapeControls.h"
#include "ui/SwellControls.h"
#include "ui/Theme.h"
#include "ui/VeskLookAndFeel.h"

#include <cmath>
#include <optional>

namespace
{
const char* const bandTooltip = "Multiband target - the band of the spectrum this module affects. Narrow it (e.g. lows only) to act on "
                                "just part of the signal. Full range = whole signal.";

// Compares start, end and interval of two band edge declarations.
constexpr bool sameRange (const FloatSpec& a, const FloatSpec& b)
{
    return a.start == b.start && a.end == b.end && a.interval == b.interval;
}
// One slider sets both edges on one range, so each kind's low and high edges must be declared
// alike.
static_assert (sameRange (SwellParameters::loHz, SwellParameters::hiHz) && sameRange (ShapeParameters::loHz, ShapeParameters::hiHz),
               "one slider sets both edges of a band");
} // namespace

// Picks the frame's parameters for the kind. `loHz` stands for both edges' range, which the
// assertion above makes equal.
ModulePanel::FrameParameters ModulePanel::frameParameters (juce::AudioProcessorValueTreeState& tree, Kind kind)
{
    if (kind == Kind::Swell)
        return { typedParameter<SwellParameters::enable> (tree), typedParameter<SwellParameters::templateChoice> (tree),
                 typedParameter<SwellParameters::loHz> (tree), typedParameter<SwellParameters::hiHz> (tree), SwellParameters::loHz };
    return { typedParameter<ShapeParameters::enable> (tree), typedParameter<ShapeParameters::templateChoice> (tree),
             typedParameter<ShapeParameters::loHz> (tree), typedParameter<ShapeParameters::hiHz> (tree), ShapeParameters::loHz };
}

ModulePanel::ModulePanel (VeskAudioProcessor& processorToControl, Kind panelKind, EditorUndo* undoHistory)
    : processor (processorToControl)
    , kind (panelKind)
    , accent (panelKind == Kind::Swell ? Theme::swellAccent : Theme::shapeAccent)
    , title (panelKind == Kind::Swell ? "REVERSE SWELL" : "VOLUME SHAPE")
    , enableButton (accent)
    , frame (frameParameters (processorToControl.parameters, panelKind))
    , undo (undoHistory)
{
    auto& tree = processor.parameters;

    curveEditor.accent = accent;
    curveEditor.unityLine = kind == Kind::Shape;
    addAndMakeVisible (curveEditor);

    // The processor's list wins when it holds a curve; otherwise template 0 starts the panel, and the
    // processor's list follows the editor from here on.
    const auto listed = processor.curves().copy (curveKind());
    // A processor list holds a curve only with at least two points.
    curveEditor.setControlPoints (listed.size() >= 2 ? listed : curveTemplatePoints (curveKind(), 0));
    // Assigned after the first curve is set, so that setup can never run `takeDrawnCurve` or
    // record an undo step.
    curveEditor.onChange = [this] { takeDrawnCurve(); };
    // From here on the processor's list matches what the editor shows.
    processor.curves().replace (curveKind(), curveEditor.points);

    enableButton.setClickingTogglesState (true);
    addAndMakeVisible (enableButton);
    // Takes the state without notification, so nothing is written back to the parameter.
    enableButton.setToggleState (frame.enable.get(), juce::dontSendNotification);
    enableButton.onClick = [this]
    {
        writeEnable();
        repaint(); // the accent bar and title dim with the module off
    };

    // `resized` returns early while `controls` is null, so layout waits until it exists.
    if (kind == Kind::Swell)
        controls = std::make_unique<SwellControls> (tree, processor.telemetry(), accent);
    else
        controls = std::make_unique<ShapeControls> (tree, processor.telemetry(), accent);
    addAndMakeVisible (*controls);

    setTitle (title);
    const juce::String moduleName (kind == Kind::Swell ? "Reverse Swell" : "Volume Shape");
    enableButton.setTitle (moduleName + " on");
    templateBox.setTitle (moduleName + " template");
    bandSlider.setTitle (moduleName + " target band");
    curveEditor.setTitle (moduleName + " curve");
    enableButton.setTooltip (kind == Kind::Swell ? "Enable / bypass the Reverse Swell module." : "Enable / bypass the Volume Shape module.");
    curveEditor.setTooltip (kind == Kind::Swell ? "Drawable swell envelope. Click to add points, drag to move, right-click to delete."
                                                : "Drawable gain envelope. Mid line (0.5) = unity, below = duck, above = boost.");

    // The box's items must exist before `showWhetherEdited` reads its selection. `resized` runs
    // once all children exist. `pushCurve` then hands the module its first table before polling
    // starts.
    configureTemplateBox();
    configureBand();
    showWhetherEdited();
    resized();

    pushCurve();
    startTimerHz (8);
}

// Stops polling before members are destroyed.
ModulePanel::~ModulePanel() { stopTimer(); }

const std::atomic<int>& ModulePanel::fireCounter() const noexcept
{
    return kind == Kind::Swell ? processor.telemetry().swellOnsetCount : processor.telemetry().shapeOnsetCount;
}

std::vector<juce::String> ModulePanel::templateNames() const
{
    // The template parameter's choices are the templates, in template order.
    return { frame.templateChoice.choices.begin(), frame.templateChoice.choices.end() };
}

void ModulePanel::configureTemplateBox()
{
    templateBox.setTooltip ("Starting curve template. You can edit the curve afterward: the box then adds \"(edited)\" to the "
                            "template's name, and picking the template again brings it back.");
    VeskLookAndFeel::setBoxColours (templateBox, Theme::textPrimary);
    const auto names = templateNames();
    // Item IDs start at 1 because a combo box treats ID 0 as no selection.
    for (size_t i = 0; i < names.size(); ++i)
        templateBox.addItem (names[i], (int) i + 1);
    // Selected without notification, so `chooseTemplate` does not run and replace the starting
    // curve.
    templateBox.setSelectedItemIndex (0, juce::dontSendNotification);
    templateBox.onChange = [this] { chooseTemplate(); };
    addAndMakeVisible (templateBox);
}

void ModulePanel::configureBand()
{
    bandSlider.setRange (frame.band.start, frame.band.end, frame.band.interval);
    // 1 kHz at the middle, as the band has always been drawn: the edges' declared skew would put 1.27 kHz there.
    bandSlider.setSkewFactorFromMidPoint (1000.0);
    bandSlider.setColour (juce::Slider::trackColourId, accent.withAlpha ((juce::uint8) 0xa6));
    bandSlider.setColour (juce::Slider::backgroundColourId, Theme::knobTrack);
    bandSlider.setColour (juce::Slider::thumbColourId, accent);
    bandSlider.setPopupDisplayEnabled (true, true, this, 2000);
    const auto tooltip = juce::String (bandTooltip) + "\n" + BandSlider::keysHelp;
    bandSlider.setTooltip (tooltip);
    bandSlider.setDescription (tooltip);

    // The edges are set without notification, so `writeBand` does not run during setup.
    bandSlider.setMinAndMaxValues (frame.low.get(), frame.high.get(), juce::dontSendNotification);
    bandSlider.onValueChange = [this] { writeBand(); };
    // A whole drag of the band is one step, and so is a key press.
    bandSlider.onDragStart = [this]
    {
        if (undo != nullptr)
            undo->beginGroup();
    };
    bandSlider.onDragEnd = [this]
    {
        if (undo != nullptr)
            undo->endGroup();
    };
    addAndMakeVisible (bandSlider);

    addPanelCaption (*this, targetLabel, "TARGET", juce::Justification::centredLeft, Theme::textSecondary);
    addPanelCaption (*this, bandReadout, {}, juce::Justification::centredRight, Theme::textPrimary);
    updateBandReadout();
}

juce::String ModulePanel::formatBandEdge (double hz)
{
    // 1500 gives "1.5k" and 12000 gives "12k". Values under 1000 are rounded, so 999.6 gives
    // "1000".
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, hz < 10000.0 ? 1 : 0) + "k";
    return juce::String (juce::roundToInt (hz));
}

void ModulePanel::updateBandReadout()
{
    bandReadout.setText (formatBandEdge (bandSlider.getMinValue()) + " - " + formatBandEdge (bandSlider.getMaxValue()) + " Hz",
                         juce::dontSendNotification);
}

void ModulePanel::pushCurve()
{
    CurveTable moduleTable;
    // Converts the editor's point table into the module's units before the processor takes it.
    pointTableToModuleTable (curveKind(), curveEditor.table, moduleTable);
    processor.curves().pushTable (curveKind(), moduleTable);
}

void ModulePanel::showWhetherEdited()
{
    // Compares against the template the box shows, not the one the parameter holds.
    const bool edited = curveEditor.points != curveTemplatePoints (curveKind(), templateBox.getSelectedItemIndex());
    templateBox.showNote (edited ? editedNote : "");
}

void ModulePanel::takeDrawnCurve()
{
    showWhetherEdited(); // every change of the curve passes here, a shown one (an undo, a preset) too
    // A curve from `showCurve` is already in the processor and the module, so it is neither pushed
    // nor recorded again.
    if (showingStoredCurve)
        return;
    // The snapshot is taken before `replace`, so the undo step holds the previous list.
    const auto before = processor.curves().copy (curveKind());
    pushCurve();
    processor.curves().replace (curveKind(), curveEditor.points);
    if (undo != nullptr)
        undo->recordCurve (curveKind(), before, chosenTemplate(), curveEditor.points, CurveTableHandover::noTemplate,
                           [this] (const CurvePoints& points) { showCurve (points); });
}

void ModulePanel::showCurve (const CurvePoints& points)
{
    // The flag is restored when the scope ends, however `setControlPoints` returns.
    const juce::ScopedValueSetter<bool> showing (showingStoredCurve, true);
    curveEditor.setControlPoints (points);
}

int ModulePanel::chosenTemplate() const { return frame.templateChoice.getIndex(); }

void ModulePanel::chooseTemplate()
{
    // The new curve and the template choice are one step.
    std::optional<EditorUndo::Group> oneStep;
    // Without an undo history there is no group, and the edits are plain writes.
    if (undo != nullptr)
        oneStep.emplace (*undo);
    const int index = templateBox.getSelectedItemIndex();
    curveEditor.setControlPoints (curveTemplatePoints (curveKind(), index));
    ModuleEdits::setAsGesture (frame.templateChoice, (float) index);
}

void ModulePanel::writeEnable() { ModuleEdits::setAsGesture (frame.enable, enableButton.getToggleState() ? 1.0f : 0.0f); }

void ModulePanel::writeBand()
{
    // Only the edge that moved: the host sees no gesture of the other.
    const auto writeMoved = [] (juce::AudioParameterFloat& edge, double value)
    {
        // Compares after the cast to float, which the parameter stores.
        if (edge.get() != (float) value)
            ModuleEdits::setAsGesture (edge, (float) value);
    };
    writeMoved (frame.low, bandSlider.getMinValue());
    writeMoved (frame.high, bandSlider.getMaxValue());
    updateBandReadout();
}

void ModulePanel::timerCallback()
{
    // Each tick mirrors host-side changes. A changed curve list is taken last.
    syncEnable();
    syncBand();
    controls->followParameters();
    showFires();
    reloadCurves();
}

void ModulePanel::syncEnable()
{
    const bool on = frame.enable.get();
    // Repaints as well, since the accent bar and title dim with the module off.
    if (enableButton.getToggleState() != on)
    {
        enableButton.setToggleState (on, juce::dontSendNotification);
        repaint();
    }
}

void ModulePanel::syncBand()
{
    const float low = frame.low.get();
    const float high = frame.high.get();
    // A 0.5 Hz tolerance stops the slider's own writes from being pushed back on it. A slider at
    // 250.2 with the parameter at 250.0 stays as it is.
    if (std::abs (bandSlider.getMinValue() - low) > 0.5 || std::abs (bandSlider.getMaxValue() - high) > 0.5)
    {
        bandSlider.setMinAndMaxValues (low, high, juce::dontSendNotification);
        updateBandReadout();
    }
}

void ModulePanel::showFires()
{
    const int count = fireCounter().load();
    // One flash per tick, however many onsets occurred since the last poll: a count going from 5
    // to 8 flashes once.
    if (count == lastFireCount)
        return;
    lastFireCount = count;
    curveEditor.startFlash();
}

void ModulePanel::reloadCurves()
{
    const int version = processor.curves().version();
    if (version == lastCurvesVersion)
        return;
    // The version is recorded even when the list is too short to show, so a short list is not
    // re-read every tick.
    lastCurvesVersion = version;
    const auto listed = processor.curves().copy (curveKind());
    if (listed.size() < 2)
        return;
    showCurve (listed);
    // After showing, the processor's list holds exactly the editor's points, and the module gets
    // the matching table.
    processor.curves().replace (curveKind(), curveEditor.points);
    pushCurve();
}

void ModulePanel::paint (juce::Graphics& g)
{
    // Inset by one pixel so the 1 px border stroke stays inside the bounds.
    const auto body = getLocalBounds().toFloat().reduced (1.0f);
    const float width = body.getWidth();
    const float height = body.getHeight();
    if (width < 4.0f || height < 4.0f)
        return;

    const float alpha = enableButton.getToggleState() ? 1.0f : 0.45f;

    g.setColour (Theme::surfaceRaised);
    g.fillRoundedRectangle (body, 8.0f);
    g.setColour (Theme::border);
    g.drawRoundedRectangle (body, 8.0f, 1.0f);

    g.setColour (accent.withMultipliedAlpha (alpha));
    g.fillRoundedRectangle ({ 13.0f, 1.0f, juce::jmax (0.0f, width - 24.0f), 4.0f }, 2.0f);

    const float titleRoom = juce::jmax (0.0f, width - 32.0f);
    // Keeps up to 28 px of the title room free at the right, clear of the enable button. For a 400
    // px body, the title is 340 px wide.
    const int titleWidth = juce::roundToInt (titleRoom - juce::jmin (titleRoom, 28.0f));
    const int titleHeight = juce::roundToInt (juce::jmax (0.0f, juce::jmin (height - 4.0f, 32.0f) - 8.0f));
    // The curve's flash repaints only the curve: the title's glyphs are laid out only when it shows.
    if (const juce::Rectangle<int> titleArea (17, 9, titleWidth, titleHeight); g.clipRegionIntersects (titleArea))
    {
        g.setColour (Theme::textPrimary.withMultipliedAlpha (alpha));
        g.setFont (VeskLookAndFeel::textFont (17.0f, "Heavy", 0.18f));
        g.drawText (title, titleArea, juce::Justification::centredLeft, true);
    }
}

void ModulePanel::resized()
{
    // May run before `controls` exists, as the base class can lay out during construction.
    if (controls == nullptr)
        return;
    // The controls cover the whole panel and place their children in its coordinates.
    controls->setBounds (getLocalBounds());

    auto area = getLocalBounds().reduced (8);
    const int innerWidth = juce::jmax (0, getWidth() - 32);
    const auto spanInner = [innerWidth] (juce::Rectangle<int> row) { return row.withX (16).withWidth (innerWidth); };

    // Each row is cut from `area` in turn: header, bottom row, the controls' own rows, the band
    // row, then the knob block. The curve gets what remains, so reordering these steps changes
    // every place after.
    const auto header = area.removeFromTop (juce::jmin (area.getHeight(), 32));
    const int buttonSlot = juce::jmin (area.getWidth(), 24);
    // Centres the 18 px button in the header's rightmost 24 px slot. A 400 px panel puts it at x =
    // 8 + 384 − 24 + 3 = 371 and y = 8 + (32 − 18) / 2 = 15.
    enableButton.setBounds (8 + area.getWidth() - buttonSlot + (buttonSlot - 18) / 2, 8 + (header.getHeight() - 18) / 2, 18, 18);

    auto bottomRow = area.removeFromBottom (28);
    bottomRow.removeFromTop (6);
    // The module's controls decide where the template box goes in the bottom row.
    templateBox.setBounds (controls->layOutBottomRow (spanInner (bottomRow), innerWidth));
    controls->layOutRowsAboveBottom (area, innerWidth);

    auto bandRow = area.removeFromBottom (24);
    bandRow.removeFromTop (2);
    bandRow.removeFromBottom (2);
    bandRow = spanInner (bandRow);
    // The caption takes its measured width, capped at the inner width.
    targetLabel.setBounds (bandRow.removeFromLeft (juce::jmax (0, juce::jmin (innerWidth, VeskLookAndFeel::labelWidth (targetLabel)))));
    bandReadout.setBounds (bandRow.removeFromRight (juce::jmin (bandRow.getWidth(), 96)));
    bandSlider.setBounds (bandRow.reduced (4, 0));

    auto knobBlock = area.removeFromRight (juce::jmin (area.getWidth(), controls->knobBlockWidth()));
    knobBlock.removeFromTop (4);
    controls->layOutKnobs (knobBlock);

    area.removeFromRight (juce::jmin (area.getWidth(), 8));
    curveEditor.setBounds (area.reduced (4, 8));
}
