/*
 * Tests a ModulePanel in its Swell and Shape kinds against a prepared ProcessorHarness: where its
 * controls sit at 352 by 256, how knobs, choosers, the band slider and the enable button follow
 * parameters or write them in gestures, how the template box marks an edited curve, and how curves
 * reach the audio thread. The panel follows the host only on a tick, so tests set a value through
 * the harness and then call timerCallback themselves instead of waiting for the timer. Curves
 * travel through the processor's curves() store: a new version makes a panel reload it, and the
 * panel hands tables over that HandedOverCurves observes. Gestures are checked with
 * UiTest::GestureRecorder on the parameter concerned.
 */
#include "dsp/ShapeParameters.h"
#include "ui/ModulePanel.h"
#include "ui/ShapeControls.h"
#include "ui/SwellControls.h"
#include "ui/Theme.h"
#include "ui/VeskLookAndFeel.h"

#include "UiTestSupport.h"
#include "support/HandedOverCurves.h"
#include "support/PlayedHits.h"
#include "support/ProcessorHarness.h"

namespace
{
using P = CurvePoint;
using Kind = ModulePanel::Kind;

// Each test gets a fresh harness; the panels a test makes hold its processor, so they are locals
// of the test body and die before the fixture does.
class ModulePanelTest : public ::testing::Test
{
protected:
    // The harness is prepared before any panel is built on its processor.
    void SetUp() override { harness.prepare(); }

    // The kind picks which controls the panel makes; the casts below must match it.
    std::unique_ptr<ModulePanel> makePanel (Kind kind)
    {
        auto panel = std::make_unique<ModulePanel> (harness.processor, kind);
        // Every expected rectangle in the layout tests is measured against this size.
        panel->setBounds (0, 0, 352, 256);
        return panel;
    }

    /** One block of silence: the audio thread takes handed-over tables and runs its template check. */
    void processBlock() { harness.renderMono (std::vector<float> (512, 0.0f)); }

    // The id must be one the processor declares, since the result is dereferenced as is.
    juce::RangedAudioParameter& parameter (const char* id) { return *harness.processor.parameters.getParameter (id); }

    ProcessorHarness harness;
};

/** The tests that show real windows: the template box's popup menu. */
VESK_FIXTURE_SHOWING_WINDOWS (ModulePanelWindowTest, ModulePanelTest);

// A reference dynamic_cast throws std::bad_cast when the panel holds the other kind's controls, so
// a kind mismatch fails the test loudly.
SwellControls& swellControls (ModulePanel& panel) { return dynamic_cast<SwellControls&> (*panel.controls); }
ShapeControls& shapeControls (ModulePanel& panel) { return dynamic_cast<ShapeControls&> (*panel.controls); }

// One expected position: name labels the failure, bounds are in the parent's coordinates.
struct Placement
{
    const char* name;
    juce::Component* component;
    juce::Rectangle<int> bounds;
};

// EXPECT rather than ASSERT, so one run reports every misplaced component, not just the first.
void expectPlacements (std::initializer_list<Placement> placements)
{
    for (const auto& placement : placements)
        EXPECT_EQ (placement.component->getBounds(), placement.bounds) << placement.name;
}
} // namespace

TEST_F (ModulePanelTest, VolumeShapeLayoutAtItsDesignSize)
{
    auto panel = makePanel (Kind::Shape);
    auto& p = *panel;
    auto& c = shapeControls (p);
    // The right column spans x 264 to 340 and the enable button ends at 341, leaving the curve
    // editor 236 wide from x 12; the band row sits 28 above the template box.
    expectPlacements ({ { "enable", &p.enableButton, { 323, 15, 18, 18 } },
                        { "template", &p.templateBox, { 16, 226, 180, 22 } },
                        { "target", &p.targetLabel, { 16, 198, 60, 20 } },
                        { "band", &p.bandSlider, { 80, 198, 156, 20 } },
                        { "readout", &p.bandReadout, { 240, 198, 96, 20 } },
                        { "length", &c.length.knob, { 282, 48, 40, 28 } },
                        { "length sync", &c.lengthSync->button, { 322, 53, 18, 18 } },
                        { "length caption", &c.length.caption, { 264, 76, 76, 14 } },
                        { "intensity", &c.intensity.knob, { 264, 98, 76, 28 } },
                        { "intensity caption", &c.intensity.caption, { 264, 126, 76, 14 } },
                        { "mix", &c.mix.knob, { 264, 148, 76, 28 } },
                        { "mix caption", &c.mix.caption, { 264, 176, 76, 14 } },
                        { "curve", &p.curveEditor, { 12, 48, 236, 140 } } });

    // The swell-only controls are never part of this panel.
    EXPECT_EQ (dynamic_cast<SwellControls*> (p.controls.get()), nullptr);
    // The Shape engine's middle knob is captioned INTENSITY, where the swell panel has a reverb
    // knob instead.
    EXPECT_EQ (c.intensity.caption.getText(), "INTENSITY");
    // The Shape curve draws a unity line; the swell panel's curve does not.
    EXPECT_TRUE (p.curveEditor.unityLine);
}

TEST_F (ModulePanelTest, ReverseSwellLayoutForBothEngines)
{
    auto panel = makePanel (Kind::Swell);
    auto& p = *panel;
    auto& c = swellControls (p);
    // Everything except the direction and harmony row keeps one place under both engines, so this
    // lambda is checked before and after the switch.
    const auto expectShared = [&]
    {
        expectPlacements ({ { "enable", &p.enableButton, { 323, 15, 18, 18 } },
                            { "template", &p.templateBox, { 16, 226, 216, 22 } },
                            { "mode", &c.modeButton, { 240, 226, 96, 22 } },
                            { "target", &p.targetLabel, { 16, 174, 60, 20 } },
                            { "band", &p.bandSlider, { 80, 174, 156, 20 } },
                            { "readout", &p.bandReadout, { 240, 174, 96, 20 } },
                            { "length", &c.length.knob, { 222, 48, 28, 20 } },
                            { "length sync", &c.lengthSync->button, { 250, 49, 18, 18 } },
                            { "length caption", &c.length.caption, { 204, 68, 64, 14 } },
                            { "reverb", &c.reverb.knob, { 204, 90, 64, 20 } },
                            { "colour", &c.colour.knob, { 204, 132, 64, 20 } },
                            { "colour caption", &c.colour.caption, { 204, 152, 64, 14 } },
                            { "pitch", &c.pitch.knob, { 276, 48, 64, 20 } },
                            { "mix", &c.mix.knob, { 276, 90, 64, 20 } },
                            { "mix caption", &c.mix.caption, { 276, 110, 64, 14 } },
                            { "curve", &p.curveEditor, { 12, 48, 176, 116 } } });
    };

    expectShared();
    // Under the Reverb engine the direction box alone fills the row, from x 88 to 336.
    expectPlacements ({ { "direction caption", &c.directionLabel, { 16, 197, 72, 22 } },
                        { "direction", &c.directionBox, { 88, 197, 248, 22 } } });
    EXPECT_FALSE (c.harmonyBox.isVisible());
    EXPECT_EQ (c.modeButton.getButtonText(), "REVERB");

    // The host switches to the Spectral engine: the panel follows on its next tick.
    harness.set ("rsMode", 1.0f);
    // Called by hand: the panel reads rsMode only on a tick.
    p.timerCallback();
    expectShared();
    // Under Spectral the row splits: direction 48 to 151, an 8 pixel gap, the harmony caption from
    // 159, the harmony box from 232 to the same right edge of 336.
    expectPlacements ({ { "direction caption", &c.directionLabel, { 16, 197, 32, 22 } },
                        { "direction", &c.directionBox, { 48, 197, 103, 22 } },
                        { "harmony caption", &c.harmonyLabel, { 159, 197, 73, 22 } },
                        { "harmony", &c.harmonyBox, { 232, 197, 104, 22 } } });
    EXPECT_TRUE (c.harmonyBox.isVisible());
    EXPECT_TRUE (c.harmonyLabel.isVisible());
    EXPECT_EQ (c.modeButton.getButtonText(), "SPECTRAL");
    // The reverb knob keeps its caption whichever engine is chosen.
    EXPECT_EQ (c.reverb.caption.getText(), "REVERB");
    EXPECT_FALSE (p.curveEditor.unityLine);
}

TEST_F (ModulePanelTest, KnobsAndChoosersFollowTheirParameters)
{
    auto swellPanel = makePanel (Kind::Swell);
    auto shapePanel = makePanel (Kind::Shape);
    // Raw pointers, captured by reference in the lambdas below, stay valid while both panels live.
    auto* swell = &swellControls (*swellPanel);
    auto* shape = &shapeControls (*shapePanel);
    struct Case
    {
        const char* id;
        float value;
        // Returns the control's state as a double so knob values and chooser indices compare
        // alike: rsDirection 2.0 must show as item index 2.
        std::function<double()> shown;
    };
    // No tick runs between set and read, so each of these controls must reflect its parameter as
    // soon as harness.set returns.
    const Case cases[] = {
        { "rsLength", 900.0f, [&] { return swell->length.knob.getValue(); } },
        { "rsReverb", 0.25f, [&] { return swell->reverb.knob.getValue(); } },
        { "rsMix", 0.75f, [&] { return swell->mix.knob.getValue(); } },
        { "rsColor", 0.5f, [&] { return swell->colour.knob.getValue(); } },
        { "rsPitch", -7.0f, [&] { return swell->pitch.knob.getValue(); } },
        { "rsDirection", 2.0f, [&] { return swell->directionBox.getSelectedItemIndex(); } },
        { "rsHarmony", 8.0f, [&] { return swell->harmonyBox.getSelectedItemIndex(); } },
        { "vsLength", 1200.0f, [&] { return shape->length.knob.getValue(); } },
        { "vsIntensity", 0.3f, [&] { return shape->intensity.knob.getValue(); } },
        { "vsMix", 0.6f, [&] { return shape->mix.knob.getValue(); } },
    };
    // The 1.0e-4 tolerance absorbs float to double conversion; a chooser must land on exactly the
    // index given.
    for (const auto& c : cases)
    {
        harness.set (c.id, c.value);
        EXPECT_NEAR (c.shown(), c.value, 1.0e-4) << c.id;
    }
    EXPECT_EQ (swell->pitch.knob.getTextValueSuffix(), " st");
    EXPECT_EQ (shape->length.knob.getTextValueSuffix(), " ms");
    // Index 8 is the same value rsHarmony is set to above, so the played-notes choice is
    // reachable.
    EXPECT_EQ (swell->harmonyBox.getItemText (8), "Played (MIDI)");
    EXPECT_EQ (swell->directionBox.getItemText (2), "Both");
}

TEST_F (ModulePanelTest, BandReadoutShortensThousandsAndFollowsTheHost)
{
    auto panel = makePanel (Kind::Shape);
    struct Case
    {
        float low, high;
        const char* text;
    };
    // Values of 1000 and up are written in thousands: one decimal below 10k (1500 gives 1.5k, 1000
    // gives 1.0k), none from 10k (12000 gives 12k).
    const Case cases[] = { { 20.0f, 20000.0f, "20 - 20k Hz" },
                           { 250.0f, 1500.0f, "250 - 1.5k Hz" },
                           { 80.0f, 12000.0f, "80 - 12k Hz" },
                           { 1000.0f, 2000.0f, "1.0k - 2.0k Hz" } };
    for (const auto& c : cases)
    {
        harness.set ("vsLoHz", c.low);
        harness.set ("vsHiHz", c.high);
        // The band slider and readout follow vsLoHz and vsHiHz on a tick, not at once.
        panel->timerCallback();
        EXPECT_EQ (panel->bandSlider.getMinValue(), c.low);
        EXPECT_EQ (panel->bandSlider.getMaxValue(), c.high);
        EXPECT_EQ (panel->bandReadout.getText(), c.text);
    }

    // The slider spans the declared band in its steps, with 1 kHz at its middle.
    const auto& band = ShapeParameters::loHz;
    // The slider's range and step come from ShapeParameters::loHz, so it cannot offer a value the
    // parameter would round away.
    EXPECT_EQ (panel->bandSlider.getMinimum(), band.start);
    EXPECT_EQ (panel->bandSlider.getMaximum(), band.end);
    EXPECT_EQ (panel->bandSlider.getInterval(), band.interval);
    // Half the slider's length maps to 1000 Hz, so the scale is skewed rather than linear in Hz.
    EXPECT_NEAR (panel->bandSlider.proportionOfLengthToValue (0.5), 1000.0, 1.0e-6);
}

TEST_F (ModulePanelTest, DraggingTheBandWritesLowThenHighEachInItsOwnGesture)
{
    auto panel = makePanel (Kind::Swell);
    // One recorder per parameter, so the test sees each end of the band as its own gesture.
    UiTest::GestureRecorder low (parameter ("rsLoHz")), high (parameter ("rsHiHz"));
    std::vector<std::string> order;
    low.onBegin = [&] { order.push_back ("low"); };
    high.onBegin = [&] { order.push_back ("high"); };

    // A single synchronous change of both thumbs, as a drag that moves the whole band would make.
    panel->bandSlider.setMinAndMaxValues (150.0, 8000.0, juce::sendNotificationSync);
    EXPECT_EQ (low.events, UiTest::oneGesture);
    EXPECT_EQ (high.events, UiTest::oneGesture);
    // onBegin fires as each gesture opens, so this order shows the low gesture opened before the
    // high one.
    EXPECT_EQ (order, (std::vector<std::string> { "low", "high" }));
    EXPECT_EQ (harness.get ("rsLoHz"), 150.0f);
    EXPECT_EQ (harness.get ("rsHiHz"), 8000.0f);
    // The readout updates from the drag itself, without a tick: 8000 Hz reads 8.0k.
    EXPECT_EQ (panel->bandReadout.getText(), "150 - 8.0k Hz");
}

TEST_F (ModulePanelTest, ModeButtonCyclesTheEnginesAndShowsHarmonyOnlyForSpectral)
{
    auto panel = makePanel (Kind::Swell);
    auto* controls = &swellControls (*panel);
    // Records the gesture the mode button writes on rsMode.
    UiTest::GestureRecorder mode (parameter ("rsMode"));

    // onClick is called directly, standing for a click on the button.
    controls->modeButton.onClick();
    EXPECT_EQ (harness.get ("rsMode"), 1.0f);
    EXPECT_EQ (mode.events, UiTest::oneGesture);
    EXPECT_EQ (controls->modeButton.getButtonText(), "SPECTRAL");
    EXPECT_TRUE (controls->harmonyBox.isVisible());
    // The row is laid out again in the same call, with no tick: the Spectral split appears at
    // once.
    EXPECT_EQ (controls->directionBox.getBounds(), juce::Rectangle<int> (48, 197, 103, 22));

    controls->modeButton.onClick();
    EXPECT_EQ (harness.get ("rsMode"), 0.0f); // wraps to the first engine
    EXPECT_EQ (controls->modeButton.getButtonText(), "REVERB");
    EXPECT_FALSE (controls->harmonyBox.isVisible());
    EXPECT_FALSE (controls->harmonyLabel.isVisible());
    EXPECT_EQ (controls->directionBox.getBounds(), juce::Rectangle<int> (88, 197, 248, 22));
}

TEST_F (ModulePanelTest, TemplateChoicePushesThePointVersionBeforeSettingTheChoiceInAGesture)
{
    // The module already plays "Fade In" (2): the choice was made and a block applied it. Choosing it in
    // the box leaves the applied template alone, so the pushed point version is what the module plays
    // from the next block on.
    harness.set ("vsPreset", 2.0f);
    // The block applies template 2, so the module already plays it before the panel exists.
    processBlock();
    auto panel = makePanel (Kind::Shape);
    HandedOverCurves handedOver (harness.processor.curves());

    const auto fadeIn = curveTemplatePoints (CurveKind::shape, 2);
    UiTest::GestureRecorder choice (parameter ("vsPreset"));
    bool listReplacedBeforeGesture = false;
    // Checked at the moment the gesture opens: the processor's shape list must already equal Fade
    // In, so the host never sees the choice before the points behind it.
    choice.onBegin = [&] { listReplacedBeforeGesture = harness.processor.curves().copy (CurveKind::shape) == fadeIn; };

    panel->templateBox.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (panel->curveEditor.points, fadeIn);
    EXPECT_TRUE (listReplacedBeforeGesture);
    EXPECT_EQ (choice.events, UiTest::oneGesture);
    // Gesture values are normalised, so the expected value is index 2 converted to 0..1.
    EXPECT_FLOAT_EQ (choice.values.front(), parameter ("vsPreset").convertTo0to1 (2.0f));

    const auto& shape = handedOver.latest (CurveKind::shape);
    // The table handed over is built from the same points by moduleTableFromPoints, in the
    // module's units.
    EXPECT_EQ (shape.table, moduleTableFromPoints (CurveKind::shape, fadeIn));
    EXPECT_EQ (shape.templateIndex, CurveTableHandover::noTemplate); // the editor never hands over a template index
}

TEST_F (ModulePanelTest, EnableClickWritesTheParameterInAGestureAndTheHostValueComesBack)
{
    auto panel = makePanel (Kind::Swell);
    // A new panel shows rsEnable on, so the false below is a real change.
    ASSERT_TRUE (panel->enableButton.getToggleState());
    UiTest::GestureRecorder enable (parameter ("rsEnable"));

    panel->enableButton.setToggleState (false, juce::sendNotificationSync); // what a click does
    EXPECT_EQ (harness.get ("rsEnable"), 0.0f);
    EXPECT_EQ (enable.events, UiTest::oneGesture);

    harness.set ("rsEnable", 1.0f);
    // Cleared so the check after the tick sees only what following the host wrote.
    enable.events.clear();
    panel->timerCallback();
    EXPECT_TRUE (panel->enableButton.getToggleState());
    EXPECT_TRUE (enable.events.empty()); // following the host writes nothing back
}

TEST_F (ModulePanelTest, ASwitchedOffModuleDimsOnlyItsAccentBarAndTitle)
{
    auto panel = makePanel (Kind::Shape);
    // Row 3 falls in the accent bar along the panel's top, row 30 in the body below it; each call
    // paints the panel afresh.
    const auto barPixel = [&] { return UiTest::paint (*panel).getPixelAt (100, 3); };
    const auto bodyPixel = [&] { return UiTest::paint (*panel).getPixelAt (100, 30); };
    EXPECT_COLOUR_NEAR (barPixel(), Theme::shapeAccent);
    EXPECT_COLOUR_NEAR (bodyPixel(), Theme::surfaceRaised);

    harness.set ("vsEnable", 0.0f);
    panel->timerCallback();
    // Switched off, the bar is the accent at 45 percent alpha over the raised surface; the body
    // pixel is unchanged.
    EXPECT_COLOUR_NEAR (barPixel(), Theme::surfaceRaised.overlaidWith (Theme::shapeAccent.withAlpha (0.45f)));
    EXPECT_COLOUR_NEAR (bodyPixel(), Theme::surfaceRaised);
}

TEST_F (ModulePanelTest, NewCurvesVersionReloadsBothCurvesWithinOneTick)
{
    auto swell = makePanel (Kind::Swell);
    auto shape = makePanel (Kind::Shape);
    HandedOverCurves handedOver (harness.processor.curves());
    const CurvePoints swellCurve { P (0.0f, 0.1f), P (0.4f, 0.9f), P (1.0f, 0.3f) };
    // Curves are set through the store, not the editor, so only a version change can bring them
    // into the panels.
    const CurvePoints shapeCurve { P (1.0f, 0.8f), P (0.0f, 0.2f) }; // unsorted, as a state may hold it

    harness.processor.curves().replace (CurveKind::swell, swellCurve);
    harness.processor.curves().replace (CurveKind::shape, shapeCurve);
    // Bumps the store's version; each panel reloads on its next tick when that differs from
    // lastCurvesVersion.
    harness.processor.curves().markRestored();
    swell->timerCallback();
    shape->timerCallback();

    const CurvePoints shapeSorted { P (0.0f, 0.2f), P (1.0f, 0.8f) };
    EXPECT_EQ (swell->curveEditor.points, swellCurve);
    EXPECT_EQ (shape->curveEditor.points, shapeSorted);
    // Loading sorts the points by x and writes the sorted list back to the store, so the store and
    // the editor agree.
    EXPECT_EQ (harness.processor.curves().copy (CurveKind::shape), shapeSorted); // written back sorted

    EXPECT_EQ (handedOver.latest (CurveKind::swell).table, moduleTableFromPoints (CurveKind::swell, swellCurve));
    EXPECT_EQ (handedOver.latest (CurveKind::shape).table, moduleTableFromPoints (CurveKind::shape, shapeSorted));

    // A list of fewer than two points is not loaded; the version is still taken.
    harness.processor.curves().replace (CurveKind::swell, { P (0.5f, 0.5f) });
    harness.processor.curves().markRestored();
    swell->timerCallback();
    // The single point list is refused and the editor keeps its previous curve.
    EXPECT_EQ (swell->curveEditor.points, swellCurve);
    // Taking the version anyway means later ticks do not retry the refused list.
    EXPECT_EQ (swell->lastCurvesVersion, harness.processor.curves().version());
}

TEST_F (ModulePanelTest, EachNewOnsetCountFlashesTheCurve)
{
    auto panel = makePanel (Kind::Shape);
    // The first tick takes the current onset count as its starting point, so nothing flashes yet.
    panel->timerCallback();
    EXPECT_EQ (panel->curveEditor.flash, 0.0f);

    // Hits heard with only the Volume Shape on: several between two ticks give one flash.
    const auto& telemetry = harness.processor.telemetry();
    // Swell switched off, so the hits below count only for the Volume Shape.
    harness.set ("rsEnable", 0.0f);
    playHits (harness, 2);
    ASSERT_EQ (telemetry.shapeOnsetCount.load(), 2);
    ASSERT_EQ (telemetry.swellOnsetCount.load(), 0);
    panel->timerCallback();
    // Two onsets between ticks still give one flash at full strength.
    EXPECT_EQ (panel->curveEditor.flash, 1.0f);
    EXPECT_TRUE (panel->curveEditor.isTimerRunning());
    // The flash decays on the editor's own timer, ticking every 33 ms.
    EXPECT_EQ (panel->curveEditor.getTimerInterval(), 33);

    // The other module's fires do not flash this panel.
    harness.set ("rsEnable", 1.0f);
    harness.set ("vsEnable", 0.0f);
    playHits (harness, 1);
    ASSERT_EQ (telemetry.swellOnsetCount.load(), 1);
    ASSERT_EQ (telemetry.shapeOnsetCount.load(), 2);
    // Reset by hand, so a nonzero flash after the tick could only come from a new shape onset.
    panel->curveEditor.flash = 0.0f;
    panel->timerCallback();
    EXPECT_EQ (panel->curveEditor.flash, 0.0f);
}

TEST_F (ModulePanelTest, TheFirstCurveReachesTheModuleTableThroughTheHandOver)
{
    const CurvePoints drawn { P (0.0f, 0.25f), P (0.5f, 1.0f), P (1.0f, 0.75f) };
    harness.processor.curves().replace (CurveKind::shape, drawn);
    harness.processor.curves().replace (CurveKind::swell, { P (0.3f, 0.3f) }); // too short: the panel starts from "Bloom"

    auto shape = makePanel (Kind::Shape);
    auto swell = makePanel (Kind::Swell);
    // Built after both panels, so it finds what they handed over while being constructed.
    HandedOverCurves handedOver (harness.processor.curves());
    const auto bloom = curveTemplatePoints (CurveKind::swell, 0);
    EXPECT_EQ (shape->curveEditor.points, drawn);
    EXPECT_EQ (swell->curveEditor.points, bloom);
    // The panel replaces the refused swell list in the store with Bloom's points.
    EXPECT_EQ (harness.processor.curves().copy (CurveKind::swell), bloom);

    // The module tables belong to the audio thread: the panels only hand the curves over, in the
    // module's units, tagged with no template.
    const auto& shapeTaken = handedOver.latest (CurveKind::shape);
    EXPECT_EQ (shapeTaken.table, moduleTableFromPoints (CurveKind::shape, drawn));
    // Both ends fit doubling the point's y: 0.25 gives 0.5 at index 0 and 0.75 gives 1.5 at index
    // 1023, the table's last entry for x 1.
    EXPECT_FLOAT_EQ (shapeTaken.table[0], 0.5f);
    EXPECT_FLOAT_EQ (shapeTaken.table[1023], 1.5f);
    EXPECT_EQ (shapeTaken.templateIndex, CurveTableHandover::noTemplate);
    const auto& swellTaken = handedOver.latest (CurveKind::swell);
    EXPECT_EQ (swellTaken.table, moduleTableFromPoints (CurveKind::swell, bloom));
    EXPECT_EQ (swellTaken.templateIndex, CurveTableHandover::noTemplate);
}

TEST_F (ModulePanelTest, TemplateBoxListsTheKindsTemplatesAndStartsOnTheFirst)
{
    auto swell = makePanel (Kind::Swell);
    auto shape = makePanel (Kind::Shape);
    // Swell has 6 templates and Shape 7.
    EXPECT_EQ (swell->templateBox.getNumItems(), 6);
    EXPECT_EQ (shape->templateBox.getNumItems(), 7);
    EXPECT_EQ (swell->templateBox.getItemText (5), "Pulse");
    EXPECT_EQ (shape->templateBox.getItemText (6), "Reverse Saw");
    // Item ids run one above indices: index 6 has id 7.
    EXPECT_EQ (shape->templateBox.getItemId (6), 7);

    // The box does not follow the template parameter.
    harness.set ("vsPreset", 3.0f);
    // vsPreset 3 and a tick leave the box on its first item.
    shape->timerCallback();
    EXPECT_EQ (shape->templateBox.getSelectedItemIndex(), 0);
}

TEST_F (ModulePanelTest, TheTemplateBoxSaysTheCurveIsEditedUntilItIsTheTemplatesAgain)
{
    // Passed to the panel so curve edits land on this undo stack, which the test then drives.
    EditorUndo undo (harness.processor);
    ModulePanel panel (harness.processor, Kind::Shape, &undo);
    panel.setBounds (0, 0, 352, 256);
    auto& box = panel.templateBox;
    const auto duck = curveTemplatePoints (CurveKind::shape, 0);
    EXPECT_EQ (box.getText(), "Duck");

    // A point drawn: the box says so, still on "Duck", whose item keeps its name.
    auto& curve = panel.curveEditor;
    // pointToPosition turns a curve point into editor pixels; a click there adds a point, since no
    // point of Duck lies on it.
    const auto onCurve = curve.pointToPosition (P (0.25f, 0.9f));
    curve.mouseDown (UiTest::mouseAt (curve, onCurve));
    curve.mouseUp (UiTest::mouseAt (curve, onCurve));
    ASSERT_NE (curve.points, duck);
    EXPECT_EQ (box.getText(), "Duck (edited)");
    // Id 1 is index 0: the selection stays on Duck; only the shown text gains the mark.
    EXPECT_EQ (box.getSelectedId(), 1);
    // plainItemText gives the item's name without the edited mark.
    EXPECT_EQ (box.plainItemText (1), "Duck");

    // Undone, the curve is the template's again; redone, edited again.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (curve.points, duck);
    EXPECT_EQ (box.getText(), "Duck");
    ASSERT_TRUE (undo.redo());
    EXPECT_EQ (box.getText(), "Duck (edited)");

    // A curve that came with a restore or a preset counts as it is.
    const auto restoreShape = [&] (const CurvePoints& shape)
    {
        // Restores both curves at once; the swell side is only filler for this Shape panel.
        harness.processor.curves().restore (curveTemplatePoints (CurveKind::swell, 0), shape, 0, 0);
        panel.timerCallback();
    };
    // Close to Duck but not equal, and it counts as edited: only an exact match with the template
    // clears the mark.
    restoreShape ({ P (0.0f, 0.5f), P (0.02f, 0.0f), P (0.55f, 0.0f), P (1.0f, 0.5f) });
    EXPECT_EQ (box.getText(), "Duck (edited)");
    restoreShape (duck);
    EXPECT_EQ (box.getText(), "Duck");

    // Another template picked after an edit: its name plain, and "Duck" listed plain.
    curve.mouseDown (UiTest::mouseAt (curve, onCurve));
    curve.mouseUp (UiTest::mouseAt (curve, onCurve));
    // Index 3 is Fade Out; picking it clears the mark, and Duck's item reads plain again.
    box.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (box.getText(), "Fade Out");
    EXPECT_EQ (box.getItemText (0), "Duck");
}

TEST_F (ModulePanelTest, APanelOpenedOnADrawnCurveSaysAtOnceThatItIsEdited)
{
    // The mark is not saved: it comes from the curve the processor holds.
    harness.processor.curves().replace (CurveKind::swell, { P (0.0f, 0.0f), P (0.5f, 0.8f), P (1.0f, 1.0f) });
    // Each panel is a temporary that lives only for its own check, so its first text comes
    // straight from the stored curve.
    EXPECT_EQ (makePanel (Kind::Swell)->templateBox.getText(), "Bloom (edited)");
    harness.processor.curves().replace (CurveKind::swell, curveTemplatePoints (CurveKind::swell, 0));
    EXPECT_EQ (makePanel (Kind::Swell)->templateBox.getText(), "Bloom");
}

TEST_F (ModulePanelWindowTest, PickingTheTemplateTheBoxAlreadyShowsDiscardsTheDrawnCurve)
{
    auto panel = makePanel (Kind::Shape);
    HandedOverCurves handedOver (harness.processor.curves());
    const auto duck = curveTemplatePoints (CurveKind::shape, 0);
    ASSERT_EQ (panel->templateBox.getSelectedItemIndex(), 0); // the box shows "Duck"

    // The player draws a point into the curve, then picks "Duck" from the box's menu.
    auto& curve = panel->curveEditor;
    const auto onCurve = curve.pointToPosition (P (0.25f, 0.9f));
    curve.mouseDown (UiTest::mouseAt (curve, onCurve));
    curve.mouseUp (UiTest::mouseAt (curve, onCurve));
    ASSERT_NE (harness.processor.curves().copy (CurveKind::shape), duck);
    EXPECT_EQ (panel->templateBox.getText(), "Duck (edited)");
    // Read from the real popup menu, hence the fixture that shows windows.
    const auto listed = UiTest::menuItemTitles (panel->templateBox);
    ASSERT_FALSE (listed.empty());
    EXPECT_EQ (listed.front(), "Duck") << "the menu lists the template by its name";

    // The box already shows Duck, so its selection does not change; the pick goes through the
    // menu, where it still restores the template's points.
    ASSERT_TRUE (UiTest::pickWithMouse (panel->templateBox, 0));
    EXPECT_EQ (curve.points, duck);
    EXPECT_EQ (panel->templateBox.getText(), "Duck");
    EXPECT_EQ (harness.processor.curves().copy (CurveKind::shape), duck);
    // Discarding the edit also hands Duck's table to the module.
    EXPECT_EQ (handedOver.latest (CurveKind::shape).table, moduleTableFromPoints (CurveKind::shape, duck));

    // A pick of another template acts as before, and so does picking it once more after an edit.
    const auto fadeOut = curveTemplatePoints (CurveKind::shape, 3);
    // A different item: the points change and vsPreset follows to 3.
    ASSERT_TRUE (UiTest::pickWithMouse (panel->templateBox, 3));
    EXPECT_EQ (curve.points, fadeOut);
    EXPECT_EQ (harness.get ("vsPreset"), 3.0f);
    curve.mouseDown (UiTest::mouseAt (curve, onCurve));
    curve.mouseUp (UiTest::mouseAt (curve, onCurve));
    // Picking Fade Out again after an edit restores its points, as it did for Duck.
    ASSERT_TRUE (UiTest::pickWithMouse (panel->templateBox, 3));
    EXPECT_EQ (curve.points, fadeOut);
    EXPECT_EQ (panel->templateBox.getSelectedItemIndex(), 3);
}

TEST_F (ModulePanelTest, BandSliderThumbsWearThePanelsAccent)
{
    // Declared before the loop so it outlives every panel that uses it; each panel drops it before
    // it is destroyed.
    VeskLookAndFeel lookAndFeel;
    for (const auto kind : { Kind::Swell, Kind::Shape })
    {
        auto panel = makePanel (kind);
        panel->setLookAndFeel (&lookAndFeel);
        // 20 Hz puts the low thumb at the slider's left end.
        harness.set (kind == Kind::Swell ? "rsLoHz" : "vsLoHz", 20.0f);
        panel->timerCallback();
        // The low thumb sits at the slider's left end, on the track's middle line.
        const auto& slider = panel->bandSlider;
        const auto image = UiTest::paint (*panel);
        const int thumbRadius = lookAndFeel.getSliderThumbRadius (panel->bandSlider);
        // A square two radii wide, starting at the slider's left edge and centred on its middle
        // row, covering the low thumb.
        const auto thumbArea = juce::Rectangle<int> (slider.getX(), slider.getY() + slider.getHeight() / 2 - thumbRadius, 2 * thumbRadius,
                                                     2 * thumbRadius);
        int accentPixels = 0;
        for (int y = thumbArea.getY(); y < thumbArea.getBottom(); ++y)
            for (int x = thumbArea.getX(); x < thumbArea.getRight(); ++x)
                accentPixels += UiTest::near (image.getPixelAt (x, y), panel->accent) ? 1 : 0;
        // At least one thumb diameter of accent pixels, a floor that holds whatever the edge
        // smoothing does.
        EXPECT_GE (accentPixels, 2 * thumbRadius) << (kind == Kind::Swell ? "swell" : "shape");
        panel->setLookAndFeel (nullptr);
    }
}
