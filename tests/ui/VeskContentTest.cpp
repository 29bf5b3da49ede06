/*
 * Tests the editor's content component against a real processor driven through a ProcessorHarness,
 * which sets and reads parameters by ID and plays hits. Each fixture builds the editor on that
 * processor, takes its content, and checks several things: layout at the 760×634 design size,
 * two-way binding of knobs, boxes and the bypass button to their parameters, the preset box, the
 * onset lamp and view, resizing, undo and redo keys, tab order, accessibility and text contrast.
 * Timers and view clocks are stepped by hand through timerCallback and advance, so results do not
 * wait on the message loop. Only the window fixture opens real menus and pumps messages.
 */
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "state/FactoryPresets.h"
#include "ui/MissingKeyNotice.h"
#include "ui/NoInputNotice.h"
#include "ui/ReadingOrderTraverser.h"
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

// Base fixture: the members are built in declaration order, so the harness and its processor exist
// before the editor is built on them, and the editor is destroyed first.
class VeskContentTest : public ::testing::Test
{
protected:
    // Runs after the members are built, so the editor is made before the processor is prepared.
    void SetUp() override { harness.prepare(); }

    ProcessorHarness harness;
    VeskAudioProcessorEditor editor { harness.processor };
    // A reference into the editor. It stays valid as long as the fixture, and every test reaches
    // the controls through it.
    VeskContent& content = editor.getContent();
};

/** The tests that show real windows: a popup menu, the editor on the desktop. */
VESK_FIXTURE_SHOWING_WINDOWS (VeskContentWindowTest, VeskContentTest);

/** Plays hits with both modules off, so that of the counters only the count of every hit moves: the one
    the trigger lamp shows. Fails when the counters did not move so. */
testing::AssertionResult playHitsNoModuleHears (ProcessorHarness& harness, int count)
{
    // With both modules disabled, their own onset counters must stay at zero while the shared
    // counter counts every hit.
    harness.set ("rsEnable", 0.0f);
    harness.set ("vsEnable", 0.0f);
    const auto& telemetry = harness.processor.telemetry();
    // Taken as a baseline so that hits counted before this call do not spoil the comparison.
    const int before = telemetry.onsetCount.load();
    playHits (harness, count);
    // The failure message reports how many of the hits the shared counter saw and what each module
    // counted, so a wrong split shows at once.
    if (telemetry.onsetCount.load() != before + count || telemetry.swellOnsetCount.load() != 0 || telemetry.shapeOnsetCount.load() != 0)
        return testing::AssertionFailure() << "counted " << telemetry.onsetCount.load() - before << " of " << count << " hits; the modules "
                                           << telemetry.swellOnsetCount.load() << " and " << telemetry.shapeOnsetCount.load();
    return testing::AssertionSuccess();
}

// One expected row per knob: pointers to the knob and its caption, the caption text, the parameter
// ID it is bound to, its value suffix, its fill colour and its bounds in the content.
struct KnobRow
{
    juce::Slider* slider;
    juce::Label* label;
    const char* labelText;
    const char* parameterID;
    const char* suffix;
    juce::Colour fill;
    juce::Rectangle<int> bounds;
};
} // namespace

TEST_F (VeskContentTest, KnobsSitInTheirSlotsUnderTheirCaptionsAndFollowTheirParameters)
{
    auto& c = content;
    // Slot k lies 64 px right of slot k−1. For example, k = 3 gives (222, 484, 52, 72), and the
    // ninth slot, k = 8, spans x 542 to 594. The gain knob has its own bounds outside this row.
    const auto slot = [] (int k) { return juce::Rectangle<int> (30 + 64 * k, 484, 52, 72); };
    const KnobRow rows[] = {
        { &c.thresholdKnob, &c.thresholdLabel, "THRESHOLD", "threshold", " dB", Theme::textSecondary, slot (0) },
        { &c.sensitivityKnob, &c.sensitivityLabel, "SENSITIVITY", "sensitivity", "", Theme::textSecondary, slot (1) },
        { &c.kneeKnob, &c.kneeLabel, "KNEE", "knee", "", Theme::textSecondary, slot (2) },
        { &c.minIntervalKnob, &c.minIntervalLabel, "MIN INT", "minInterval", " ms", Theme::textSecondary, slot (3) },
        { &c.loHzKnob, &c.loHzLabel, "LOW HZ", "loHz", " Hz", Theme::textSecondary, slot (4) },
        { &c.hiHzKnob, &c.hiHzLabel, "HIGH HZ", "hiHz", " Hz", Theme::textSecondary, slot (5) },
        { &c.probabilityKnob, &c.probabilityLabel, "PROBABILITY", "probability", "", Theme::triggerOn, slot (6) },
        { &c.mutationKnob, &c.mutationLabel, "MUTATION", "mutation", "", Theme::triggerOn, slot (7) },
        { &c.dynamicsKnob, &c.dynamicsLabel, "DYNAMICS", "dynamics", "", Theme::triggerOn, slot (8) },
        { &c.gainKnob, &c.gainLabel, "GAIN", "outputGain", " dB", Theme::textPrimary, { 646, 558, 80, 70 } },
    };
    // Each row is checked for placement, caption, style and binding, and the trace names the
    // parameter when a check fails.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.parameterID);
        EXPECT_EQ (row.slider->getBounds(), row.bounds);
        EXPECT_EQ (row.label->getText(), row.labelText);
        EXPECT_EQ (row.label->getBounds().getBottom(), row.bounds.getY()); // on top of the knob
        EXPECT_EQ (row.label->getBounds().getCentreX(), row.bounds.getCentreX());
        // For the 52 px slots the caption is 56 px wide and centred, so it overhangs the knob by 2
        // px on each side. The gain caption takes the knob's full 80 px.
        EXPECT_EQ (row.label->getWidth(), juce::jmax (56, row.bounds.getWidth())); // the knob's slot less a gap
        EXPECT_EQ (row.slider->getTextValueSuffix(), row.suffix);
        EXPECT_EQ (row.slider->findColour (juce::Slider::rotarySliderFillColourId), row.fill);
        EXPECT_EQ (row.slider->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_TRUE (row.slider->isTextBoxEditable());
        EXPECT_EQ (row.slider->getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_FALSE (row.slider->getTooltip().isEmpty());

        auto& parameter = *harness.processor.parameters.getParameter (row.parameterID);
        // Picks the real value 30% along the parameter's normalised range, so the same check works
        // whatever each parameter's range, skew or unit.
        const float value = parameter.convertFrom0to1 (0.3f);
        harness.set (row.parameterID, value);
        // The value is checked right after the set, with no tick in between, so the knob must
        // follow the parameter at once.
        EXPECT_NEAR (row.slider->getValue(), value, 1.0e-3);
    }
}

TEST_F (VeskContentTest, HeaderControlsPanelsMetersAndLatencyAtTheDesignSize)
{
    auto& c = content;
    struct Placement
    {
        const char* name;
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };
    // The expected bounds of each header control, panel, meter and bottom-row control, all in
    // content coordinates at the design size.
    const Placement placements[] = {
        { "preset", &c.presetBox, { 556, 21, 180, 26 } },           { "bypass", &c.bypassButton, { 474, 21, 74, 26 } },
        { "onsets", c.onsetVisualizer.get(), { 24, 60, 712, 64 } }, { "swell", c.swellPanel.get(), { 24, 134, 352, 256 } },
        { "shape", c.shapePanel.get(), { 384, 134, 352, 256 } },    { "input", c.inputMeter.get(), { 550, 567, 80, 6 } },
        { "output", c.outputMeter.get(), { 550, 585, 80, 6 } },     { "latency caption", &c.latencyLabel, { 24, 564, 58, 24 } },
        { "latency", &c.latencyBox, { 84, 564, 150, 24 } },         { "tempo caption", &c.tempoLabel, { 250, 564, 50, 24 } },
        { "tempo", &c.tempoField, { 300, 564, 100, 24 } },          { "source caption", &c.sourceLabel, { 152, 437, 58, 24 } },
        { "source", &c.sourceBox, { 212, 437, 150, 24 } },
    };
    for (const auto& placement : placements)
    {
        EXPECT_EQ (placement.component->getBounds(), placement.bounds) << placement.name;
        EXPECT_TRUE (placement.component->isVisible()) << placement.name;
    }
    // The editor and its content both start at the design size.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 760, 634));
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 760, 634));

    // Too small to lay out: nothing moves.
    content.setSize (99, 634);
    // A 99 px wide content is below what the layout handles, so the preset box keeps the bounds it
    // had.
    EXPECT_EQ (c.presetBox.getBounds(), juce::Rectangle<int> (556, 21, 180, 26));
}

TEST_F (VeskContentTest, LatencyAndBypassAreBoundToTheirParameters)
{
    // Item IDs start at 1 while the parameter's choice index starts at 0, so ID 1 ("Low") maps to
    // a latencyMode of 0.
    EXPECT_EQ (content.latencyBox.getNumItems(), 3);
    EXPECT_EQ (content.latencyBox.getItemText (0), "Low - 250 ms");
    EXPECT_EQ (content.latencyBox.getItemText (1), "Medium - 600 ms");
    EXPECT_EQ (content.latencyBox.getItemText (2), "High - 1.5 s");
    EXPECT_EQ (content.latencyBox.getItemId (2), 3);
    EXPECT_EQ (content.latencyBox.getSelectedId(), 3); // the default "High (1.5 s)"

    content.latencyBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (harness.get ("latencyMode"), 0.0f);
    // The latency the processor reports changes within the same synchronous notification as the
    // selection.
    EXPECT_EQ (harness.processor.telemetry().latencySamples.load(), 12000);

    // Checks both directions: the button drives the parameter, and a host-side set of the
    // parameter clears the button.
    content.bypassButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (harness.get ("bypass"), 1.0f);
    harness.set ("bypass", 0.0f);
    EXPECT_FALSE (content.bypassButton.getToggleState());
    EXPECT_EQ (content.bypassButton.getButtonText(), "BYPASS");
}

TEST_F (VeskContentTest, TheSourceBoxListsTheThreeSourcesAndFollowsItsParameterBothWays)
{
    auto& box = content.sourceBox;
    ASSERT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getItemText (0), "Input");
    EXPECT_EQ (box.getItemText (1), "Key Input");
    EXPECT_EQ (box.getItemText (2), "MIDI Notes");
    EXPECT_EQ (box.getSelectedItemIndex(), 0); // the default: the track itself
    EXPECT_EQ (box.getTitle(), "Trigger Source");
    EXPECT_EQ (content.sourceLabel.getText(), "SOURCE");
    // The tooltip explains every choice, each named with a trailing colon.
    for (const char* choice : { "Input:", "Key Input:", "MIDI Notes:" })
        EXPECT_TRUE (box.getTooltip().contains (choice)) << choice;

    // Going 2, 1, 0 makes every step change the value and ends back at the default.
    for (const int index : { 2, 1, 0 })
    {
        box.setSelectedItemIndex (index, juce::sendNotificationSync);
        EXPECT_EQ (harness.get ("triggerSource"), (float) index);
    }
    // Each host-side set is checked with no timer tick in between, so the box must follow at once.
    for (const int index : { 1, 2, 0 })
    {
        harness.set ("triggerSource", (float) index);
        EXPECT_EQ (box.getSelectedItemIndex(), index);
    }
}

TEST_F (VeskContentTest, TheSourceBoxSitsInTheTriggerRowClearOfEverythingAtEverySize)
{
    // The row between the divider under the panels and the knob captions, the "TRIGGER" heading and the
    // lamp painted into it.
    const int dividerBottom = 435;
    // Read once, at the design size. The content keeps its design bounds and only its transform
    // scales, so positions in content coordinates stay the same at every window size.
    const int captionsTop = content.thresholdLabel.getY();
    const juce::Rectangle<int> heading (24, 442, 120, 18), lamp (710, 444, 10, 10);
    struct Size
    {
        int width, height;
    };
    // The sizes cover the minimum, the design size, 1.5 times, the maximum, and a window wider
    // than its height calls for.
    for (const auto size : { Size { 520, 434 }, Size { 760, 634 }, Size { 1140, 951 }, Size { 1600, 1335 }, Size { 1200, 634 } })
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        editor.setSize (size.width, size.height);
        for (auto* part : { static_cast<juce::Component*> (&content.sourceBox), static_cast<juce::Component*> (&content.sourceLabel) })
        {
            const auto bounds = part->getBounds();
            EXPECT_TRUE (part->isVisible());
            EXPECT_GE (bounds.getY(), dividerBottom);
            EXPECT_LE (bounds.getBottom(), captionsTop);
            EXPECT_FALSE (bounds.intersects (heading));
            EXPECT_FALSE (bounds.intersects (lamp));
            // getLocalArea maps through the content's scaling transform, so this checks that the
            // part stays inside the visible editor, not just inside the content.
            EXPECT_TRUE (editor.getLocalBounds().contains (editor.getLocalArea (&content, bounds)));
            // No visible sibling may overlap the part. The message names both components, using
            // the sibling's dynamic type.
            for (auto* other : content.getChildren())
                if (other != part && other->isVisible())
                    EXPECT_FALSE (bounds.intersects (other->getBounds())) << part->getTitle() << part->getName() << " and " << typeid (*other).name();
        }
        // The longest choice fits the box beside its arrow.
        auto& box = content.sourceBox;
        // Measured in the font the box's look and feel actually uses for its text.
        const auto font = box.getLookAndFeel().getComboBoxFont (box);
        for (int i = 0; i < box.getNumItems(); ++i)
            EXPECT_LT (font.getStringWidthFloat (box.getItemText (i)), (float) (box.getWidth() - box.getHeight() - 8)) << box.getItemText (i);
    }
}

TEST_F (VeskContentTest, TheOnsetViewSaysWhenTheKeyInputChosenInTheBoxBringsNoKey)
{
    // A block as a host hands it over: the track's two channels, then the key's two, or no key at all.
    const auto playBlock = [this] (bool withKey)
    {
        // Four channels carry the track and a key; two carry the track alone. The sample set below
        // in channel 2, the first key channel, gives the key some signal.
        juce::AudioBuffer<float> block (withKey ? 4 : 2, 512);
        block.clear();
        if (withKey)
            block.setSample (2, 0, 0.5f);
        juce::MidiBuffer midi;
        harness.processor.processBlock (block, midi);
    };
    struct Case
    {
        int source;
        bool withKey;
        const char* notice;
    };
    // Key Input without a key shows the notice; with a key it clears; the other sources never show
    // it. The last case repeats the first to prove the notice comes back after being cleared.
    const Case cases[] = { { 1, false, MissingKeyNotice::noKeyText }, { 1, true, "" }, { 0, false, "" }, { 2, false, "" },
                           { 1, false, MissingKeyNotice::noKeyText } };
    auto& view = *content.onsetVisualizer;
    for (const auto& c : cases)
    {
        content.sourceBox.setSelectedItemIndex (c.source, juce::sendNotificationSync);
        playBlock (c.withKey);
        // Asserted so that a wrong notice cannot come from the processor failing to see the key
        // channels at all.
        ASSERT_EQ (harness.processor.telemetry().keyArrived.load(), c.withKey);
        // A zero step makes the view read the processor's telemetry once without moving its clock
        // on.
        view.advance (0.0);
        EXPECT_EQ (view.notice(), c.notice) << content.sourceBox.getText() << (c.withKey ? " with a key" : " without a key");
    }
}

TEST (VeskContentOfAProcessor, TheOnsetViewSaysWhereToTurnTheInputOnOnlyInTheStandAlone)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        // Must be set before the harness builds its processor so that the processor takes this
        // wrapper type. It is reset straight after so later processors are unaffected.
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        ProcessorHarness harness;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        harness.prepare();
        VeskAudioProcessorEditor editor { harness.processor };
        auto& view = *editor.getContent().onsetVisualizer;

        // No block ever arrives: the audio does not run.
        view.advance (0.0);
        // The notice waits: with no time passed nothing shows, even though no block has arrived.
        EXPECT_EQ (view.notice(), "");
        view.advance (NoInputNotice::shownAfterMs);
        const bool standAlone = type == juce::AudioProcessor::wrapperType_Standalone;
        // Once shownAfterMs passes with no block, the stand-alone build names its own input
        // setting while a plug-in gets the generic text.
        EXPECT_EQ (view.notice(), standAlone ? NoInputNotice::standAloneText : NoInputNotice::plugInText);
    }
}

TEST_F (VeskContentTest, ThePresetBoxMarksInitOnceAnEditChangesItsSettingsOrCurves)
{
    auto& box = content.presetBox;
    EXPECT_EQ (box.getText(), "Init");

    // A curve drawn in a panel, then undone.
    auto& curve = content.shapePanel->curveEditor;
    // A press and release at the same spot with no drag adds one point, as the fixture helper
    // further down documents.
    const auto onCurve = curve.pointToPosition (P (0.25f, 0.9f));
    curve.mouseDown (UiTest::mouseAt (curve, onCurve));
    curve.mouseUp (UiTest::mouseAt (curve, onCurve));
    // Called by hand because the box's marker is not refreshed by any timer here.
    box.showWhetherChanged();
    EXPECT_EQ (box.getText(), "Init *");
    // After the undo the marker goes away again, so the box compares the current settings and
    // curves with the preset's rather than keeping a sticky changed flag.
    ASSERT_TRUE (content.undo.undo());
    box.showWhetherChanged();
    EXPECT_EQ (box.getText(), "Init");

    // A knob turned; the preset picked again brings it back.
    ASSERT_TRUE (content.thresholdKnob.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    box.showWhetherChanged();
    EXPECT_EQ (box.getText(), "Init *");
    // Picking Init again restores its settings and clears the marker without a manual refresh.
    box.pickItem (PresetBox::initItemId);
    EXPECT_EQ (box.getText(), "Init");
}

TEST_F (VeskContentTest, PresetBoxListsTheFactoryPresetsAndAppliesThePickedOne)
{
    const auto& presets = getVeskFactoryPresets();
    // No presets of the player's own (the tests' data folder is empty): the factory ones, then the actions.
    ASSERT_EQ (content.presetBox.getNumItems(), (int) presets.size() + 3);
    for (size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_EQ (content.presetBox.getItemText ((int) i), presets[i].name);
        // Factory presets take IDs 1 to N in list order, so index i has ID i + 1.
        EXPECT_EQ (content.presetBox.getItemId ((int) i), (int) i + 1);
    }
    EXPECT_EQ (content.presetBox.getItemText ((int) presets.size()), "Save preset...");
    EXPECT_EQ (content.presetBox.getSelectedItemIndex(), 0);
    EXPECT_EQ (content.presetBox.getText(), "Init") << "a first start is Init";

    // The curves' version lets the test count how many curve changes a preset pick makes.
    const int versionBefore = harness.processor.curves().version();
    // Collects the tables handed over from the curves, so latest() gives what a module would play
    // next.
    HandedOverCurves handedOver (harness.processor.curves());
    content.presetBox.setSelectedItemIndex (3, juce::sendNotificationSync); // "Kick Pumper"
    const auto& kick = presets[3];
    EXPECT_EQ (harness.get ("hiHz"), kick.hiHz);
    // The preset turns Reverse Swell off; the swell panel's enable button must show this after its
    // tick below.
    EXPECT_EQ (harness.get ("rsEnable"), 0.0f);
    EXPECT_EQ (harness.get ("vsLength"), kick.vsLength);
    // A whole preset, both curves included, counts as a single change of the curves.
    EXPECT_EQ (harness.processor.curves().version(), versionBefore + 1);

    // The panels follow on their next tick, and the module gets the preset's drawn curve, still tagged
    // with the preset's template so that the module's template check keeps it.
    content.shapePanel->timerCallback();
    content.swellPanel->timerCallback();
    EXPECT_EQ (content.shapePanel->curveEditor.points, kick.vsPoints);
    EXPECT_FALSE (content.swellPanel->enableButton.getToggleState());
    // The expected table is built the same way the module's is: the points rendered into a table,
    // then converted to the shape module's form.
    CurveTable pointTable, expected;
    renderCurvePoints (kick.vsPoints, pointTable);
    pointTableToModuleTable (CurveKind::shape, pointTable, expected);
    const auto& shape = handedOver.latest (CurveKind::shape);
    EXPECT_EQ (shape.table, expected);
    // Handed over with the preset's template index, so the module treats the drawn table as the
    // current template.
    EXPECT_EQ (shape.templateIndex, kick.vsPreset);
}

TEST_F (VeskContentWindowTest, PickingThePresetTheBoxShowsAppliesItAgain)
{
    const auto& kick = getVeskFactoryPresets()[3]; // "Kick Pumper"
    // Picks index 3 with a real mouse on the opened menu, as a player would.
    ASSERT_TRUE (UiTest::pickWithMouse (content.presetBox, 3));
    EXPECT_EQ (harness.get ("hiHz"), kick.hiHz);
    // Stored so the second pick can be shown to make exactly one more curve change.
    const int versionAfterFirstPick = harness.processor.curves().version();

    // A tweak, then the same preset picked again from the menu: its settings come back.
    harness.set ("hiHz", 9000.0f);
    // Replaces the shape curve with template 1 so that it differs from the preset's drawn curve.
    harness.processor.curves().replace (CurveKind::shape, curveTemplatePoints (CurveKind::shape, 1));
    // Chooses the item that is already selected. A JUCE ComboBox normally sends no change when the
    // selected ID stays the same, so this checks that the box applies the preset again anyway.
    ASSERT_TRUE (UiTest::pickWithMouse (content.presetBox, 3));
    EXPECT_EQ (harness.get ("hiHz"), kick.hiHz);
    EXPECT_EQ (harness.processor.curves().copy (CurveKind::shape), kick.vsPoints);
    // The repeated pick counts as exactly one more curve change.
    EXPECT_EQ (harness.processor.curves().version(), versionAfterFirstPick + 1);
    EXPECT_EQ (content.presetBox.getSelectedItemIndex(), 3);
}

TEST_F (VeskContentTest, OnsetLampLightsOnANewCountAndFadesBySeventyEightPercentPerTick)
{
    // Paints the whole content each call and samples the centre of the lamp's 10×10 square at
    // (710, 444).
    const auto lampPixel = [&] { return UiTest::paint (content).getPixelAt (715, 449); };
    EXPECT_COLOUR_NEAR (lampPixel(), Theme::triggerOff);

    ASSERT_TRUE (playHitsNoModuleHears (harness, 4)); // several onsets between ticks give one flash
    content.timerCallback();
    // The flash is set to exactly 1.0, however many onsets arrived since the last tick.
    EXPECT_EQ (content.onsetFlash, 1.0f);
    EXPECT_COLOUR_NEAR (lampPixel(), Theme::triggerOn);

    content.timerCallback();
    EXPECT_FLOAT_EQ (content.onsetFlash, 0.78f);
    // The lamp colour is a straight blend from off to on, weighted by the flash value.
    EXPECT_COLOUR_NEAR (lampPixel(), Theme::triggerOff.interpolatedWith (Theme::triggerOn, 0.78f));

    ASSERT_TRUE (playHitsNoModuleHears (harness, 1)); // a new onset during the decay re-lights it
    content.timerCallback();
    EXPECT_EQ (content.onsetFlash, 1.0f);

    // The cap of 100 ticks stops a flash that never reaches zero from hanging the test.
    int ticks = 0;
    while (content.onsetFlash > 0.0f && ticks < 100)
    {
        content.timerCallback();
        ++ticks;
    }
    // The loop stops only at exactly zero, so once the flash falls below the floor it must be set
    // to zero rather than decay forever.
    EXPECT_EQ (ticks, 19); // 0.78^18 > 0.01 > 0.78^19
    EXPECT_COLOUR_NEAR (lampPixel(), Theme::triggerOff);
}

// The editor is made after the processor has already counted onsets. The test expects the
// content's first tick to treat those counts as new and light the lamp.
TEST (VeskEditor, AProcessorThatAlreadyCountedOnsetsLightsTheLampOnTheFirstTick)
{
    ProcessorHarness harness;
    harness.prepare();
    ASSERT_TRUE (playHitsNoModuleHears (harness, 3));
    // Built through createEditor, so the check covers the editor type the processor actually hands
    // to a host.
    std::unique_ptr<juce::AudioProcessorEditor> editor (harness.processor.createEditor());
    auto* vesk = dynamic_cast<VeskAudioProcessorEditor*> (editor.get());
    ASSERT_NE (vesk, nullptr);
    vesk->getContent().timerCallback();
    EXPECT_EQ (vesk->getContent().onsetFlash, 1.0f);
    EXPECT_TRUE (vesk->getContent().isTimerRunning());
    // The lamp and meters tick every 33 ms, about 30 times a second.
    EXPECT_EQ (vesk->getContent().getTimerInterval(), 33);
}

TEST_F (VeskContentTest, TheOnsetViewShowsTheLevelAndFiresOfTheProcessorItEdits)
{
    // Both modules fire but add nothing, so the output is the clicks, 600 ms late: the first click has
    // left the look-ahead while the third one's silence plays, later than the third click came in.
    harness.set ("latencyMode", 1.0f);
    // With both mixes at zero the modules still count their onsets but add no sound, so the output
    // level comes from the delayed clicks alone.
    harness.set ("rsMix", 0.0f);
    harness.set ("vsMix", 0.0f);
    auto& view = *content.onsetVisualizer;
    view.advance (0.0);
    playHits (harness, 3);
    const auto& telemetry = harness.processor.telemetry();
    ASSERT_EQ (telemetry.swellOnsetCount.load(), 3);
    ASSERT_EQ (telemetry.shapeOnsetCount.load(), 3);
    ASSERT_GT (telemetry.outputLevel.load(), telemetry.inputLevel.load()); // the output's peak is the more recent

    // The level is the output's; the fires the view sees on this tick show a look-ahead later.
    view.advance (100.0);
    EXPECT_EQ (view.levelAt (0), telemetry.outputLevel.load());
    EXPECT_FALSE (view.swellMarkAt (0));
    // Past 600 ms, at 700, the marks of both modules appear.
    view.advance (700.0);
    EXPECT_TRUE (view.swellMarkAt (0));
    EXPECT_TRUE (view.shapeMarkAt (0));
}

TEST_F (VeskContentTest, ResizingKeepsTheAspectWithinItsLimitsAndScalesTheContentByHeight)
{
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_TRUE (editor.isResizable());
    // The ratio is computed in float and then widened, so the exact double comparison expects the
    // editor to have set the ratio from that same float value.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), (double) (760.0f / 634.0f));

    // Too large, too small and square requests must each be clamped into 520–1600 by 434–1335
    // while keeping the ratio within 0.005.
    for (const auto& asked : { juce::Rectangle<int> (0, 0, 4000, 4000), juce::Rectangle<int> (0, 0, 100, 100),
                               juce::Rectangle<int> (0, 0, 1000, 1000) })
    {
        // The four flags mean stretching the bottom and right edges only, as when dragging the
        // bottom-right corner.
        constrainer->setBoundsForComponent (&editor, asked, false, false, true, true);
        EXPECT_GE (editor.getWidth(), 520);
        EXPECT_LE (editor.getWidth(), 1600);
        EXPECT_GE (editor.getHeight(), 434);
        EXPECT_LE (editor.getHeight(), 1335);
        EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), 760.0 / 634.0, 0.005);
    }

    // Whatever the window's shape, the content keeps its design size and scales by the height alone.
    struct Size
    {
        int width, height;
    };
    for (const auto size : { Size { 520, 434 }, Size { 1140, 951 }, Size { 1200, 634 }, Size { 760, 900 } })
    {
        editor.setSize (size.width, size.height);
        // The scale comes from the height alone. For example, 520×434 gives about 0.685 and
        // 1140×951 gives 1.5, while 760×900 gives about 1.42, so the content drawn there is about
        // 1079 px wide.
        const float scale = (float) size.height / 634.0f;
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 760, 634));
        const auto transform = content.getTransform();
        EXPECT_FLOAT_EQ (transform.mat00, scale);
        EXPECT_FLOAT_EQ (transform.mat11, scale);
        EXPECT_FLOAT_EQ (transform.mat01, 0.0f);
        // No horizontal translation: the scaled content is pinned to the editor's left edge, not
        // centred.
        EXPECT_FLOAT_EQ (transform.mat02, 0.0f);
    }

    // A window wider than the scaled content shows the editor's background beside it.
    editor.setSize (1200, 634);
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    EXPECT_COLOUR_NEAR (image.getPixelAt (1000, 300), Theme::background);
    // (680, 170) lies inside the shape panel's bounds of (384, 134, 352, 256).
    EXPECT_COLOUR_NEAR (image.getPixelAt (680, 170), Theme::surfaceRaised); // the shape panel's body
}

TEST_F (VeskContentTest, EveryControlCarriesATooltip)
{
    // The top-level controls. The loops below add every child of each panel and of its controls
    // component, leaving out labels and the controls component itself.
    std::vector<juce::Component*> controls { &content.presetBox, &content.bypassButton, &content.latencyBox, &content.sourceBox,
                                             &content.tempoField };
    for (auto* panel : { content.swellPanel.get(), content.shapePanel.get() })
        for (auto* parent : { static_cast<juce::Component*> (panel), static_cast<juce::Component*> (panel->controls.get()) })
            for (auto* child : parent->getChildren())
                if (dynamic_cast<juce::Label*> (child) == nullptr && child != panel->controls.get())
                    controls.push_back (child);
    for (auto* control : controls)
    {
        // Every collected control must accept a tooltip; a child that cannot fails here, named by
        // its component name.
        auto* client = dynamic_cast<juce::SettableTooltipClient*> (control);
        ASSERT_NE (client, nullptr) << control->getName();
        EXPECT_FALSE (client->getTooltip().isEmpty()) << typeid (*control).name();
    }
}

TEST_F (VeskContentTest, TextThePlayerReadsStandsAtLeastFourAndAHalfToOneFromItsFace)
{
    // A preset has been picked, so its name shows in the box; the Reverse Swell panel shows its engine
    // and its length in note values.
    content.presetBox.setSelectedItemIndex (3, juce::sendNotificationSync);
    harness.set ("rsSync", 6.0f);
    const auto image = UiTest::paint (content);

    struct Text
    {
        std::string name;
        juce::Rectangle<int> area; // in the content
        juce::Colour face;
    };
    std::vector<Text> texts {
        { "TRIGGER", { 24, 442, 120, 18 }, Theme::background },
        { "IN", { 518, 561, 28, 14 }, Theme::background },
        { "OUT", { 518, 579, 28, 14 }, Theme::background },
        { "LATENCY", content.latencyLabel.getBounds(), Theme::background },
        { "ONSET ACTIVITY", juce::Rectangle<int> (10, 6, 160, 14) + content.onsetVisualizer->getPosition(), Theme::surface },
        { "preset name", content.presetBox.getBounds().reduced (3).withTrimmedRight (26), Theme::surface },
        { "latency choice", content.latencyBox.getBounds().reduced (3).withTrimmedRight (26), Theme::surface },
        { "SOURCE", content.sourceLabel.getBounds(), Theme::background },
        { "source choice", content.sourceBox.getBounds().reduced (3).withTrimmedRight (26), Theme::surface },
        { "TEMPO", content.tempoLabel.getBounds(), Theme::background },
        { "own tempo", content.tempoField.getBounds().reduced (3), Theme::surface },
    };
    // Every trigger-row caption is measured over the background it sits on, named by its own text.
    for (auto* label : { &content.thresholdLabel, &content.sensitivityLabel, &content.kneeLabel, &content.minIntervalLabel,
                         &content.loHzLabel, &content.hiHzLabel, &content.probabilityLabel, &content.mutationLabel,
                         &content.dynamicsLabel, &content.gainLabel })
        texts.push_back ({ label->getText().toStdString(), label->getBounds(), Theme::background });
    // Adds the swell panel's position to a child's bounds to move it into the content's
    // coordinates.
    const auto inSwellPanel = [&] (juce::Component& child) { return child.getBounds() + content.swellPanel->getPosition(); };
    auto& swellControls = dynamic_cast<SwellControls&> (*content.swellPanel->controls);
    texts.push_back ({ "engine", inSwellPanel (swellControls.modeButton).reduced (3), Theme::surface });
    texts.push_back ({ "LENGTH", inSwellPanel (swellControls.length.caption), Theme::surfaceRaised });
    texts.push_back ({ "TARGET", inSwellPanel (content.swellPanel->targetLabel), Theme::surfaceRaised });
    // The note buttons' eighth notes: the swell's lit, the shape's off.
    texts.push_back ({ "swell note", inSwellPanel (swellControls.lengthSync->button).reduced (2), Theme::swellAccent });
    auto& shapeButton = dynamic_cast<ShapeControls&> (*content.shapePanel->controls).lengthSync->button;
    // The shape's note button is off, so its note is measured against the raised surface rather
    // than an accent colour.
    texts.push_back ({ "shape note", (shapeButton.getBounds() + content.shapePanel->getPosition()).reduced (2), Theme::surfaceRaised });

    // Each area's ink must reach a contrast ratio of at least 4.5 against the face colour given
    // for it.
    for (const auto& text : texts)
        EXPECT_GE (UiTest::inkContrast (image, text.area, text.face), 4.5) << text.name;
}

TEST_F (VeskContentTest, TriggerRowCaptionsFitTheirSlotsCondensedToNoLessThanEightyPercent)
{
    for (auto* label : { &content.thresholdLabel, &content.sensitivityLabel, &content.kneeLabel, &content.minIntervalLabel,
                         &content.loHzLabel, &content.hiHzLabel, &content.probabilityLabel, &content.mutationLabel,
                         &content.dynamicsLabel, &content.gainLabel })
    {
        // The room is the caption's width inside its border.
        const float room = (float) label->getBorderSize().subtractedFrom (label->getLocalBounds()).getWidth();
        // The width the caption would need at its full width, in the font the look and feel gives
        // that label.
        const float natural = VeskLookAndFeel::labelFont (*label).getStringWidthFloat (label->getText());
        // The squeeze a caption needs is room over natural width, capped at 1. For example, a
        // caption needing 70 px in 56 px of room needs 0.8 and just passes.
        EXPECT_GE (juce::jmin (1.0f, room / natural), 0.8f) << label->getText();
        // The label must allow at least that much horizontal squeeze, since a JUCE Label shrinks
        // text down to its minimum scale before cutting it off.
        EXPECT_GE (label->getMinimumHorizontalScale(), 0.8f);
    }
}

namespace
{
// Adds undo and redo keystrokes and curve helpers to the base fixture. The keys are sent to the
// content, which must consume each one.
class EditorUndoTest : public VeskContentTest
{
protected:
    void press (juce::KeyPress key) { EXPECT_TRUE (content.keyPressed (key)); }
    // JUCE's command modifier is Cmd on macOS and Ctrl elsewhere, so these are the usual undo and
    // redo shortcuts on each platform.
    void undo() { press (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)); }
    void redo() { press (juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)); }
    void redoWithY() { press (juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0)); }

    /** A click into empty space of the Volume Shape's curve: one new point. */
    void addShapePoint (P point)
    {
        auto& curve = content.shapePanel->curveEditor;
        const auto at = curve.pointToPosition (point);
        curve.mouseDown (UiTest::mouseAt (curve, at));
        curve.mouseUp (UiTest::mouseAt (curve, at));
    }

    /** The table the Volume Shape plays from its next block on: the last one handed over. */
    const CurveTable& shapeTablePlayed() { return handedOver.latest (CurveKind::shape).table; }

    // Built after the base fixture's members, so it can watch the harness's curves from the start
    // of every test.
    HandedOverCurves handedOver { harness.processor.curves() };
};
} // namespace

TEST_F (EditorUndoTest, AKnobGestureIsOneStepBackAndForth)
{
    const float before = harness.get ("threshold");
    // One key press on the knob is one gesture and so one undo step.
    ASSERT_TRUE (content.thresholdKnob.keyPressed (juce::KeyPress (juce::KeyPress::upKey))); // one gesture
    const float after = harness.get ("threshold");
    ASSERT_GT (after, before);

    undo();
    EXPECT_EQ (harness.get ("threshold"), before);
    // Undo moves the knob as well as the parameter.
    EXPECT_NEAR (content.thresholdKnob.getValue(), before, 1.0e-4);
    redo();
    EXPECT_EQ (harness.get ("threshold"), after);
    undo();
    // Ctrl/Cmd+Y redoes the same step as Shift+Ctrl/Cmd+Z.
    redoWithY();
    EXPECT_EQ (harness.get ("threshold"), after);

    // Changes the host makes from elsewhere are not the editor's to undo.
    harness.set ("knee", 0.7f);
    // The host's knee change was not recorded, so this undo takes back the threshold step again
    // and leaves knee where the host put it.
    undo();
    EXPECT_EQ (harness.get ("threshold"), before);
    EXPECT_NEAR (harness.get ("knee"), 0.7f, 1.0e-5f);
}

TEST_F (EditorUndoTest, CurveEditsComeBackWithTheirExactPointsAndSound)
{
    // Start from "duck", the shape curve the panel shows at first, and the table played for it.
    const auto duck = content.shapePanel->curveEditor.points;
    const auto duckTable = shapeTablePlayed();

    addShapePoint (P (0.25f, 0.9f));
    const auto oneAdded = content.shapePanel->curveEditor.points;
    const auto oneAddedTable = shapeTablePlayed();
    addShapePoint (P (0.75f, 0.2f));
    // The starting curve has three points, as the accessibility test reads, so two clicks make
    // five.
    ASSERT_EQ (content.shapePanel->curveEditor.points.size(), 5u);

    undo();
    EXPECT_EQ (content.shapePanel->curveEditor.points, oneAdded);
    // The processor's stored curve goes back too, not only the editor's copy of it.
    EXPECT_EQ (harness.processor.curves().copy (CurveKind::shape), oneAdded);
    // The table handed over after undo equals the one played before the edit, so the same points
    // give the same sound.
    EXPECT_EQ (shapeTablePlayed(), oneAddedTable);
    undo();
    EXPECT_EQ (content.shapePanel->curveEditor.points, duck);
    EXPECT_EQ (shapeTablePlayed(), duckTable);

    redo();
    EXPECT_EQ (content.shapePanel->curveEditor.points, oneAdded);
    EXPECT_EQ (shapeTablePlayed(), oneAddedTable);
}

TEST_F (EditorUndoTest, ATemplatePickIsOneStepOfCurveAndChoice)
{
    addShapePoint (P (0.25f, 0.9f));
    const auto drawn = content.shapePanel->curveEditor.points;
    const auto drawnTable = shapeTablePlayed();

    // Picking a template changes both the template choice parameter and the curve.
    content.shapePanel->templateBox.setSelectedItemIndex (4, juce::sendNotificationSync); // "Sine"
    ASSERT_EQ (harness.get ("vsPreset"), 4.0f);
    const auto sine = curveTemplatePoints (CurveKind::shape, 4);
    EXPECT_EQ (shapeTablePlayed(), moduleTableFromPoints (CurveKind::shape, sine)); // a block plays the pick

    undo();
    // One undo restores both the choice and the drawn curve.
    EXPECT_EQ (harness.get ("vsPreset"), 0.0f);
    EXPECT_EQ (content.shapePanel->curveEditor.points, drawn);
    EXPECT_EQ (shapeTablePlayed(), drawnTable);
    // Tagged with the choice it goes back to: the module's template check keeps the drawn curve rather
    // than rendering the template's formula over it.
    EXPECT_EQ (handedOver.latest (CurveKind::shape).templateIndex, 0);

    redo();
    // Redo reapplies the choice and the template's points together.
    EXPECT_EQ (harness.get ("vsPreset"), 4.0f);
    EXPECT_EQ (content.shapePanel->curveEditor.points, sine);
}

TEST_F (EditorUndoTest, APresetIsOneStepOfEveryParameterAndBothCurves)
{
    addShapePoint (P (0.25f, 0.9f));
    const auto drawn = content.shapePanel->curveEditor.points;
    const auto swellBefore = harness.processor.curves().copy (CurveKind::swell);
    const auto drawnTable = shapeTablePlayed();
    // Both parameters are stored so undo can be checked against their earlier values.
    const float hiHzBefore = harness.get ("hiHz"), vsLengthBefore = harness.get ("vsLength");

    content.presetBox.setSelectedItemIndex (3, juce::sendNotificationSync); // "Kick Pumper"
    const auto& kick = getVeskFactoryPresets()[3];
    ASSERT_EQ (harness.get ("hiHz"), kick.hiHz);
    ASSERT_EQ (handedOver.latest (CurveKind::shape).templateIndex, kick.vsPreset); // a block takes the preset's curve

    undo();
    EXPECT_EQ (harness.get ("hiHz"), hiHzBefore);
    EXPECT_EQ (harness.get ("vsLength"), vsLengthBefore);
    // The preset turned Reverse Swell off; undo turns it back on.
    EXPECT_EQ (harness.get ("rsEnable"), 1.0f);
    EXPECT_EQ (harness.processor.curves().copy (CurveKind::shape), drawn);
    // The swell curve, untouched before the preset, also returns to its earlier points.
    EXPECT_EQ (harness.processor.curves().copy (CurveKind::swell), swellBefore);
    EXPECT_EQ (content.shapePanel->curveEditor.points, drawn);
    EXPECT_EQ (shapeTablePlayed(), drawnTable);
    // The curve handed over after undo is tagged with template 0, matching the restored choice.
    EXPECT_EQ (handedOver.latest (CurveKind::shape).templateIndex, 0);

    // The curve edit before the preset is the next step back.
    undo();
    // After the second undo only the first template's points remain, the curve the test began
    // with.
    EXPECT_EQ (content.shapePanel->curveEditor.points, curveTemplatePoints (CurveKind::shape, 0));
}

TEST_F (EditorUndoTest, APickOfTheSourceIsOneHostGestureAndOneStep)
{
    // Records the begin, value and end events the parameter reports to the host.
    UiTest::GestureRecorder host (*harness.processor.parameters.getParameter ("triggerSource"));
    content.sourceBox.setSelectedItemIndex (2, juce::sendNotificationSync); // "MIDI Notes"
    // A single pick must reach the host as one gesture.
    EXPECT_EQ (host.events, UiTest::oneGesture);
    ASSERT_EQ (harness.get ("triggerSource"), 2.0f);

    undo();
    EXPECT_EQ (harness.get ("triggerSource"), 0.0f);
    // Undo moves the box back as well as the parameter.
    EXPECT_EQ (content.sourceBox.getSelectedItemIndex(), 0);
    redo();
    EXPECT_EQ (harness.get ("triggerSource"), 2.0f);
    EXPECT_EQ (content.sourceBox.getSelectedItemIndex(), 2);
}

TEST_F (EditorUndoTest, ADragOfTheBandIsOneStep)
{
    auto& band = content.swellPanel->bandSlider;
    const float lowBefore = harness.get ("rsLoHz"), highBefore = harness.get ("rsHiHz");
    // The drag callbacks are called directly around two value changes, as a real drag would
    // produce.
    band.onDragStart();
    band.setMinAndMaxValues (100.0, 9000.0, juce::sendNotificationSync);
    band.setMinAndMaxValues (150.0, 8000.0, juce::sendNotificationSync);
    band.onDragEnd();
    ASSERT_EQ (harness.get ("rsLoHz"), 150.0f);

    // One undo goes back past both changes to the values before the drag, not to the first change
    // of 100 and 9000 Hz.
    undo();
    EXPECT_EQ (harness.get ("rsLoHz"), lowBefore);
    EXPECT_EQ (harness.get ("rsHiHz"), highBefore);
}

TEST_F (VeskContentTest, TabGoesThroughTheControlsInReadingOrder)
{
    // Spectral engine: the harmony box shows too.
    harness.set ("rsMode", 1.0f);
    // The panel shows or hides its controls on its tick, so it is run by hand to bring up the
    // harmony box before the order is read.
    content.swellPanel->timerCallback();

    ReadingOrderTraverser traverser (content);
    // Lists every control the traverser reaches, in order, from the content down.
    const auto order = traverser.getAllComponents (&content);
    std::vector<std::string> titles;
    for (auto* control : order)
        titles.push_back (control->getTitle().toStdString());
    // The expected titles in order. The two LENGTH and two MIX entries belong to the swell and
    // shape panels in turn.
    const std::vector<std::string> expected {
        "Bypass", "Preset",
        // The Reverse Swell panel, then the Volume Shape panel, each read row by row.
        "Reverse Swell on", "LENGTH", "Reverse Swell length sync", "PITCH", "REVERB", "MIX", "COLOR", "Reverse Swell target band",
        "Direction", "Harmony", "Reverse Swell template", "Swell engine", "Volume Shape on", "LENGTH", "Volume Shape length sync",
        "INTENSITY", "MIX", "Volume Shape target band", "Volume Shape template",
        // The trigger row, its source first, then latency, the own tempo and gain.
        "Trigger Source", "THRESHOLD", "SENSITIVITY", "KNEE", "MIN INT", "LOW HZ", "HIGH HZ", "PROBABILITY", "MUTATION", "DYNAMICS", "Latency",
        "Own Tempo", "GAIN"
    };
    EXPECT_EQ (titles, expected);

    // Tab and Shift+Tab step through it and wrap around.
    EXPECT_EQ (traverser.getNextComponent (&content.bypassButton), &content.presetBox);
    // Going back from the first control wraps to the last, the gain knob.
    EXPECT_EQ (traverser.getPreviousComponent (&content.bypassButton), &content.gainKnob);
    EXPECT_EQ (traverser.getNextComponent (&content.gainKnob), &content.bypassButton);
    // The content must hand out this traverser for real keyboard focus as well.
    EXPECT_NE (dynamic_cast<ReadingOrderTraverser*> (content.createKeyboardFocusTraverser().get()), nullptr);
}

TEST_F (VeskContentWindowTest, EveryControlCarriesItsTitleValueAndRoleForScreenReaders)
{
    const UiTest::MenuWindowLock noMenuMeanwhile; // a new window may take the focus from another test's menu
    editor.addToDesktop (0);                      // the framework describes only components in a window
    // Walks the same controls that Tab reaches.
    for (auto* control : ReadingOrderTraverser (content).getAllComponents (&content))
    {
        SCOPED_TRACE (control->getTitle().toStdString());
        EXPECT_FALSE (control->getTitle().isEmpty());
        EXPECT_TRUE (control->hasFocusOutline());
        EXPECT_TRUE (control->getWantsKeyboardFocus());
        auto* handler = control->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        const auto role = handler->getRole();
        // Each control must present as a slider, combo box, button or toggle button.
        EXPECT_TRUE (role == juce::AccessibilityRole::slider || role == juce::AccessibilityRole::comboBox
                     || role == juce::AccessibilityRole::button || role == juce::AccessibilityRole::toggleButton);
        // A slider that exposes a value must also give it as non-empty text.
        if (role == juce::AccessibilityRole::slider && handler->getValueInterface() != nullptr)
            EXPECT_FALSE (handler->getValueInterface()->getCurrentValueAsString().isEmpty());
    }

    // The curve editor is a group read with its number of points.
    auto& curve = content.shapePanel->curveEditor;
    auto* handler = curve.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::group);
    EXPECT_EQ (handler->getTitle(), "Volume Shape curve");
    ASSERT_NE (handler->getValueInterface(), nullptr);
    // The starting shape curve is read as three points.
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "3 points");
    curve.setControlPoints (curveTemplatePoints (CurveKind::shape, 4));
    // Template 4 has five points, and the value text follows a change to the curve at once.
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "5 points");
    // Taken off the desktop so the window does not outlive the test.
    editor.removeFromDesktop();
}

TEST_F (VeskContentWindowTest, EnterOpensTheFocusedBox)
{
    // Holds the menu lock so that no other test's menu is open while this one runs.
    const UiTest::MenuWindowLock oneMenuAtATime;
    for (auto* box : { &content.latencyBox, &content.sourceBox })
    {
        SCOPED_TRACE (box->getTitle());
        // Return must be consumed by a focused box.
        EXPECT_TRUE (box->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        // The box opens its menu from a queued message, which a loaded machine can hold back for a while.
        pumpMessagesUntil (10000.0, [] { return UiTest::menuOpen(); });
        // The message tells a box still waiting to open its menu apart from a menu that opened and
        // closed again.
        EXPECT_TRUE (UiTest::menuOpen()) << (box->isPopupActive() ? "the box still waits for its menu" : "the menu opened and closed again");
        juce::PopupMenu::dismissAllActiveMenus();
        // Waits until the menu has gone so that the next box, or the next test, starts with none
        // open.
        pumpMessagesUntil (2000.0, [] { return ! UiTest::menuOpen(); });
    }
}

TEST_F (VeskContentTest, TheFocusRingIsInThePalette)
{
    // The ring drawn around the focused control.
    juce::Image ring (juce::Image::ARGB, 40, 30, true);
    {
        // The Graphics object is scoped so that drawing is finished before the image's pixels are
        // read.
        juce::Graphics g (ring);
        VeskLookAndFeel::drawFocusRing (g, { 0.0f, 0.0f, 40.0f, 30.0f });
    }
    // The top edge of the ring is painted in the primary text colour while its centre is left
    // fully transparent: an outline only.
    EXPECT_COLOUR_NEAR (ring.getPixelAt (20, 1), Theme::textPrimary);
    EXPECT_EQ (ring.getPixelAt (20, 15).getAlpha(), 0);
    VeskLookAndFeel lookAndFeel;
    // JUCE combo boxes draw their focus outline in this colour, so it must match the ring's colour
    // too.
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::focusedOutlineColourId), Theme::textPrimary);
}
