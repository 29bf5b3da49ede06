/*
 * Tests how each module's note-value sync parameter works with its length knob, its note button,
 * the undo history and the tempo that note values are measured against. Each fixture test builds a
 * processor harness and an editor over it, and reaches both modules' controls through
 * lengthControls. It changes parameters directly or through the controls, then checks parameter
 * values, host gesture events, knob text, tooltips, layout and accessibility. The tempo comes from
 * a TempoPlayHead or from the ownTempo parameter, and it reaches the view only after a block
 * render followed by a timer callback. Every test that attaches a play head detaches it before the
 * play head goes out of scope.
 */
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "ui/ShapeControls.h"
#include "ui/SwellControls.h"
#include "ui/Theme.h"
#include "ui/VeskLookAndFeel.h"

#include "UiTestSupport.h"
#include "support/ProcessorHarness.h"
#include "support/TempoPlayHead.h"

namespace
{
/** Entries of "rsSync" / "vsSync". */
constexpr int off = 0, thirtySecond = 1, eighth = 6, dottedEighth = 7, quarter = 9, halfTriplet = 11, half = 12, whole = 14;

/** One module's length as its panel shows it. */
struct LengthControls
{
    // The panel that owns the controls; the layout test reads its bounds and both its children and
    // its controls' children.
    ModulePanel& panel;
    PanelKnob& knob;
    LengthSync& sync;
    // Parameter IDs of the milliseconds length and of the note-value choice, used with
    // harness.get/set and as trace labels.
    const char* lengthID;
    const char* syncID;
};

// Picks swell or shape controls by the panel's dynamic type: if the pointer cast fails, the
// reference cast follows, and it throws std::bad_cast when the controls are neither type.
LengthControls lengthControls (ModulePanel& panel)
{
    if (auto* swell = dynamic_cast<SwellControls*> (panel.controls.get()))
        return { panel, swell->length, *swell->lengthSync, "rsLength", "rsSync" };
    auto& shape = dynamic_cast<ShapeControls&> (*panel.controls);
    return { panel, shape.length, *shape.lengthSync, "vsLength", "vsSync" };
}

/** What a click on the note button does. */
void click (LengthSync& sync) { sync.button.setToggleState (! sync.button.getToggleState(), juce::sendNotificationSync); }

// Formats the knob's current value with its own text function, so a synced knob reads for example
// "1/8" and an unsynced one a millisecond count.
juce::String knobText (juce::Slider& knob) { return knob.getTextFromValue (knob.getValue()); }

// Members are built in declaration order, so the harness exists before the editor takes its
// processor, and content refers into that editor.
class LengthSyncTest : public ::testing::Test
{
protected:
    // Runs after all members are constructed, so the processor is prepared with the editor already
    // attached.
    void SetUp() override { harness.prepare(); }

    juce::RangedAudioParameter& parameter (const char* id) { return *harness.processor.parameters.getParameter (id); }
    // Swell first, then shape; each test loops over both and tags failures with SCOPED_TRACE.
    std::vector<LengthControls> bothModules() { return { lengthControls (*content.swellPanel), lengthControls (*content.shapePanel) }; }

    ProcessorHarness harness;
    VeskAudioProcessorEditor editor{ harness.processor };
    VeskContent& content = editor.getContent();
};

/** The tests that show the editor in a window: only then does the framework describe it. */
VESK_FIXTURE_SHOWING_WINDOWS (LengthSyncWindowTest, LengthSyncTest);
} // namespace

// Walks one history: the click turns sync on (0 to 6), the up key steps to 7, a click turns it
// off, and another brings back 7 rather than 6. Each click must reach the host as exactly one
// gesture.
TEST_F (LengthSyncTest, TheNoteButtonTurnsSyncOnAtAnEighthThenAtTheValueLastUsedEachClickOneGestureAndOneStep)
{
    for (auto module : bothModules())
    {
        SCOPED_TRACE (module.syncID);
        // Collects the events the host sees for this module's sync parameter so that each click
        // can be compared with one gesture.
        UiTest::GestureRecorder host (parameter (module.syncID));
        ASSERT_FALSE (module.sync.button.getToggleState());

        click (module.sync);
        EXPECT_EQ (harness.get (module.syncID), (float) eighth);
        EXPECT_EQ (host.events, UiTest::oneGesture);
        EXPECT_EQ (knobText (module.knob.knob), "1/8");

        // One step up on the knob, then sync off and on again: it comes back at the value last used.
        ASSERT_TRUE (module.knob.knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        // An up-key step moves one entry along the choice list, here from eighth (6) to dotted
        // eighth (7).
        ASSERT_EQ (harness.get (module.syncID), (float) dottedEighth);
        host.events.clear();
        click (module.sync);
        EXPECT_EQ (harness.get (module.syncID), (float) off);
        EXPECT_EQ (host.events, UiTest::oneGesture);
        EXPECT_FALSE (module.sync.button.getToggleState());
        host.events.clear();
        click (module.sync);
        EXPECT_EQ (harness.get (module.syncID), (float) dottedEighth);
        EXPECT_EQ (host.events, UiTest::oneGesture);

        // Four steps back: on, off, the knob's step, on.
        for (const int expected : { off, dottedEighth, eighth, off })
        {
            // Undo runs the four steps in reverse: last click 7 to 0, off-click 0 to 7, knob step
            // 7 to 6, first click 6 to 0; the button must follow each value.
            content.undo.undo();
            EXPECT_EQ (harness.get (module.syncID), (float) expected);
            EXPECT_EQ (module.sync.button.getToggleState(), expected != off);
        }
        // With sync back at off, the knob shows the millisecond length parameter again instead of
        // a choice index.
        EXPECT_EQ (module.knob.knob.getValue(), harness.get (module.lengthID)); // the milliseconds knob again
        // Redo reapplies only the first click, from 0 to eighth.
        content.undo.redo();
        EXPECT_EQ (harness.get (module.syncID), (float) eighth);
        EXPECT_EQ (knobText (module.knob.knob), "1/8");
    }
}

// Covers both directions of the link: a sync value set from outside switches the knob to note
// values, and knob moves write back to whichever parameter the knob currently stands for.
TEST_F (LengthSyncTest, TheLengthKnobFollowsTheSyncParameterBothWaysAndShowsTheNoteValue)
{
    for (auto module : bothModules())
    {
        SCOPED_TRACE (module.syncID);
        auto& knob = module.knob.knob;
        // Read before syncing so the test can show that the millisecond value is kept while the
        // knob shows note values.
        const float milliseconds = harness.get (module.lengthID);

        harness.set (module.syncID, (float) quarter); // the host, or an undo
        EXPECT_TRUE (module.sync.button.getToggleState());
        EXPECT_EQ (knob.getValue(), (double) quarter);
        EXPECT_EQ (knobText (knob), "1/4");
        EXPECT_EQ (knob.getMinimum(), (double) thirtySecond); // never "Off": the button turns sync off
        EXPECT_EQ (knob.getMaximum(), (double) whole);

        knob.setValue (halfTriplet, juce::sendNotificationSync);
        EXPECT_EQ (harness.get (module.syncID), (float) halfTriplet);
        EXPECT_EQ (knobText (knob), "1/2 T");
        // Slider setValue clamps to the knob's minimum, so 0 becomes thirtySecond (1): sync stays
        // on and the millisecond parameter is untouched.
        knob.setValue (off, juce::sendNotificationSync);
        EXPECT_EQ (harness.get (module.syncID), (float) thirtySecond);
        EXPECT_EQ (harness.get (module.lengthID), milliseconds);

        harness.set (module.syncID, (float) off);
        EXPECT_FALSE (module.sync.button.getToggleState());
        EXPECT_EQ (knob.getValue(), (double) milliseconds);
        EXPECT_EQ (knobText (knob), juce::String (juce::roundToInt (milliseconds)) + " ms");
        // Once sync is off, the knob writes the length in milliseconds and leaves sync at off.
        knob.setValue (321.0, juce::sendNotificationSync);
        EXPECT_EQ (harness.get (module.lengthID), 321.0f);
        EXPECT_EQ (harness.get (module.syncID), (float) off);
    }
}

// The first tooltip line gives note length times beat length, then any limit. For example 1/8 D at
// 128 BPM: a beat is 60000 / 128 = 468.75 ms, an eighth 234.375, dotted 351.56, shown as 352. The
// second line says where the tempo comes from.
TEST (LengthSyncTooltip, SaysWhatTheNoteValueLastsAtTheTempoFollowedAndWhatCutsItShort)
{
    struct Case
    {
        bool swell;
        int noteValue;
        // With no host tempo, the ownTempo parameter is followed instead.
        std::optional<double> hostBpm; // none: the own tempo
        float ownTempo;
        int latencyMode;
        int direction;
        const char* duration;
    };
    // Choice indices for latencyMode and rsDirection; in these cases the low look-ahead shortens a
    // swell set to before, but not one set to after.
    constexpr int low = 0, medium = 1, high = 2, before = 0, after = 1, both = 2;
    const Case cases[] = {
        { true, half, 120.0, 120.0f, high, before, "1/2 at 120 BPM: 1000 ms." },
        { true, half, 120.0, 120.0f, low, before, "1/2 at 120 BPM: 1000 ms, cut to 250 ms by the look-ahead." },
        { true, half, 120.0, 120.0f, low, after, "1/2 at 120 BPM: 1000 ms." },
        { true, whole, std::nullopt, 92.5f, medium, both,
          "1/1 at 92.5 BPM: 2595 ms, cut to 1400 ms by the range, the riser cut to 600 ms by the look-ahead." },
        { true, thirtySecond, 300.0, 120.0f, high, before, "1/32 at 300 BPM: 25 ms, raised to 100 ms by the range." },
        { false, whole, std::nullopt, 60.0f, low, before, "1/1 at 60 BPM: 4000 ms, cut to 2000 ms by the range." },
        { false, dottedEighth, 128.0, 60.0f, low, before, "1/8 D at 128 BPM: 352 ms." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.duration);
        ProcessorHarness harness;
        harness.prepare();
        // Each case gets a fresh harness and a stack play head, which is detached at the end of
        // the loop body before it is destroyed.
        TempoPlayHead playHead (c.hostBpm);
        harness.processor.setPlayHead (&playHead);
        harness.set ("ownTempo", c.ownTempo);
        harness.set ("latencyMode", (float) c.latencyMode);
        harness.set ("rsDirection", (float) c.direction);
        harness.set (c.swell ? "rsSync" : "vsSync", (float) c.noteValue);
        harness.renderMono (std::vector<float> (512, 0.0f)); // the engine takes the tempo
        // Checks that the engine recorded whether the tempo came from the host before the tooltip
        // is read.
        ASSERT_EQ (harness.processor.telemetry().tempoFromHost.load(), c.hostBpm.has_value());

        // A standalone panel with no editor; timerCallback is what refreshes its tooltip from the
        // processor.
        ModulePanel panel (harness.processor, c.swell ? ModulePanel::Kind::Swell : ModulePanel::Kind::Shape);
        panel.timerCallback();
        const auto lines = juce::StringArray::fromLines (lengthControls (panel).knob.knob.getTooltip());
        ASSERT_GE (lines.size(), 2);
        EXPECT_EQ (lines[0], c.duration);
        EXPECT_EQ (lines[1], c.hostBpm ? "The tempo is the host's." : "The tempo is Vesk's own (TEMPO, bottom left): the host gives none.");
        harness.processor.setPlayHead (nullptr);
    }
}

// Shows that the tooltip only changes on a panel tick: an own-tempo edit counts at once, while a
// host tempo needs a rendered block first.
TEST_F (LengthSyncTest, TheTooltipFollowsTheTempoOnThePanelsTickAndNamesMillisecondsWithSyncOff)
{
    auto module = lengthControls (*content.swellPanel);
    const auto firstLine = [&] { return module.knob.knob.getTooltip().upToFirstOccurrenceOf ("\n", false, false); };
    // With sync off, the tooltip opens with a description of the knob instead of a note value.
    EXPECT_TRUE (firstLine().startsWith ("Duration of each reverse swell.")) << firstLine();

    harness.set ("rsSync", (float) quarter);
    // At 120 BPM a quarter is one beat, 60000 / 120 = 500 ms.
    EXPECT_EQ (firstLine(), "1/4 at 120 BPM: 500 ms.");
    // Screen readers get the same text as the tooltip.
    EXPECT_EQ (module.knob.knob.getDescription(), module.knob.knob.getTooltip());

    // The own tempo edited in its field counts at once; a host's tempo from the next block and tick on.
    content.tempoField.setValue (90.0, juce::sendNotificationSync);
    content.swellPanel->timerCallback();
    // 60000 / 90 = 666.7 ms, rounded to 667.
    EXPECT_EQ (firstLine(), "1/4 at 90 BPM: 667 ms.");
    TempoPlayHead playHead (150.0);
    harness.processor.setPlayHead (&playHead);
    harness.renderMono (std::vector<float> (512, 0.0f));
    content.swellPanel->timerCallback();
    // 60000 / 150 = 400 ms; the host tempo overrides the own tempo of 90.
    EXPECT_EQ (firstLine(), "1/4 at 150 BPM: 400 ms.");
    harness.processor.setPlayHead (nullptr);
}

TEST_F (LengthSyncTest, TheTempoFieldEditsTheOwnTempoAndDimsWhileTheHostGivesOne)
{
    auto& field = content.tempoField;
    EXPECT_EQ (field.getTextFromValue (field.getValue()), "120.00 BPM");
    EXPECT_EQ (content.tempoLabel.getText(), "TEMPO");
    EXPECT_EQ (field.getTitle(), "Own Tempo");

    // A box as the choosers are, filled from the left up to the tempo: 120 BPM is a quarter of 20 to 400.
    const auto image = UiTest::paint (field);
    // Vertical centre, sampled away from the top and bottom borders.
    const int middle = field.getHeight() / 2;
    // Near the left edge lies inside the filled part, near the right edge lies past the fill, and
    // the top middle row is the outline.
    EXPECT_COLOUR_NEAR (image.getPixelAt (3, middle), Theme::knobTrack);
    EXPECT_COLOUR_NEAR (image.getPixelAt (field.getWidth() - 3, middle), Theme::surface);
    EXPECT_COLOUR_NEAR (image.getPixelAt (field.getWidth() / 2, 0), Theme::border);

    field.setValue (98.5, juce::sendNotificationSync);
    EXPECT_EQ (harness.get ("ownTempo"), 98.5f);
    // A change to the parameter from outside must show up in the field.
    harness.set ("ownTempo", 140.0f);
    EXPECT_EQ (field.getValue(), 140.0);
    EXPECT_EQ (field.getTextFromValue (field.getValue()), "140.00 BPM");

    // A block without a host tempo: the field is the tempo followed.
    harness.renderMono (std::vector<float> (512, 0.0f));
    // The content tick reads the telemetry of the last block, here one without a host tempo.
    content.timerCallback();
    EXPECT_TRUE (field.isEnabled());
    EXPECT_TRUE (content.tempoLabel.isEnabled());
    EXPECT_FALSE (field.getTooltip().contains ("host gives the tempo now"));

    TempoPlayHead playHead (128.0);
    harness.processor.setPlayHead (&playHead);
    harness.renderMono (std::vector<float> (512, 0.0f));
    content.timerCallback();
    // While the host gives a tempo, the field and label are disabled but keep the own value, and
    // the tooltip names the host's tempo.
    EXPECT_FALSE (field.isEnabled());
    EXPECT_FALSE (content.tempoLabel.isEnabled());
    EXPECT_EQ (field.getValue(), 140.0); // still its own value
    EXPECT_TRUE (field.getTooltip().endsWith ("The host gives the tempo now (128 BPM): Vesk follows the host's.")) << field.getTooltip();
    EXPECT_EQ (field.getDescription(), field.getTooltip());
    harness.processor.setPlayHead (nullptr);
}

TEST_F (LengthSyncTest, NoteButtonsAndTheTempoFieldFitClearOfEverythingAtEverySize)
{
    harness.set ("rsSync", (float) eighth);
    struct Size
    {
        int width, height;
    };
    for (const auto size : { Size{ 520, 434 }, Size{ 760, 634 }, Size{ 1140, 951 }, Size{ 1600, 1335 }, Size{ 1200, 634 } })
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        // Five sizes, the last wider than its height would suggest, so the layout is checked at
        // more than one aspect ratio.
        editor.setSize (size.width, size.height);
        // Maps a component's bounds from its parent into editor coordinates, because buttons sit
        // inside panels nested in the content.
        const auto inEditor = [&] (juce::Component& c) { return editor.getLocalArea (c.getParentComponent(), c.getBounds()); };

        for (auto module : bothModules())
        {
            // The frame's and the module's children share the panel's coordinates.
            std::vector<juce::Component*> others;
            // The controls component itself is skipped because it encloses the button, and so is
            // the button.
            for (auto* parent :
                 { static_cast<juce::Component*> (&module.panel), static_cast<juce::Component*> (module.panel.controls.get()) })
                for (auto* child : parent->getChildren())
                    if (child != module.panel.controls.get() && child != &module.sync.button && child->isVisible())
                        others.push_back (child);
            const auto button = module.sync.button.getBounds();
            EXPECT_TRUE (module.sync.button.isVisible());
            // The button must stay at least 8 pixels inside the panel's edges.
            EXPECT_TRUE (module.panel.getLocalBounds().reduced (8).contains (button));
            // The button lines up vertically with the length knob.
            EXPECT_EQ (button.getCentreY(), module.knob.knob.getBounds().getCentreY());
            EXPECT_EQ (module.knob.knob.getBounds().getCentreX(),
                       module.knob.caption.getBounds().getCentreX()); // the knob over its caption
            for (auto* other : others)
                EXPECT_FALSE (button.intersects (other->getBounds()))
                    << module.syncID << " and " << other->getTitle() << typeid (*other).name();
            EXPECT_TRUE (editor.getLocalBounds().contains (inEditor (module.sync.button)));
        }

        // The tempo field and its label are each checked against every other visible child of the
        // content.
        for (auto* part : { static_cast<juce::Component*> (&content.tempoField), static_cast<juce::Component*> (&content.tempoLabel) })
        {
            EXPECT_TRUE (part->isVisible());
            EXPECT_TRUE (editor.getLocalBounds().contains (inEditor (*part)));
            for (auto* other : content.getChildren())
                if (other != part && other->isVisible())
                    EXPECT_FALSE (part->getBounds().intersects (other->getBounds()))
                        << part->getTitle() << " and " << typeid (*other).name();
        }
        // The meters' captions painted right of the field.
        EXPECT_LT (content.tempoField.getRight(), 518);
    }

    // The widest tempo fits the field's text.
    auto& field = content.tempoField;
    // Finds the slider's text box, the last Label among its children, so the string can be
    // measured in the font the look-and-feel gives it.
    juce::Label* text = nullptr;
    for (auto* child : field.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            text = label;
    ASSERT_NE (text, nullptr);
    // The largest value gives the longest text.
    const auto widest = field.getTextFromValue (field.getMaximum());
    EXPECT_EQ (widest, "400.00 BPM");
    // Leaves 8 pixels of the field's width for padding.
    EXPECT_LT (VeskLookAndFeel::labelFont (*text).getStringWidthFloat (widest), (float) (field.getWidth() - 8));
}

// Runs in a shown window, because accessibility handlers are only checked once the editor is on
// the desktop.
TEST_F (LengthSyncWindowTest, ScreenReadersHearTheNoteButtonsStateAndTheNoteValue)
{
    const UiTest::MenuWindowLock noMenuMeanwhile; // a new window may take the focus from another test's menu
    editor.addToDesktop (0);
    // Only the shape module is synced, so its button is checked and its knob reads a note value,
    // while the swell knob reads milliseconds.
    harness.set ("vsSync", (float) dottedEighth);
    for (auto module : bothModules())
    {
        SCOPED_TRACE (module.syncID);
        auto* button = module.sync.button.getAccessibilityHandler();
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getRole(), juce::AccessibilityRole::button);
        EXPECT_EQ (button->getTitle(),
                   module.panel.kind == ModulePanel::Kind::Swell ? "Reverse Swell length sync" : "Volume Shape length sync");
        EXPECT_TRUE (button->getCurrentState().isCheckable());
        // True only for the shape, whose vsSync was set above.
        EXPECT_EQ (button->getCurrentState().isChecked(), module.panel.kind == ModulePanel::Kind::Shape);
        EXPECT_FALSE (button->getHelp().isEmpty());

        auto* knob = module.knob.knob.getAccessibilityHandler();
        ASSERT_NE (knob, nullptr);
        ASSERT_NE (knob->getValueInterface(), nullptr);
        // The value string follows the knob's text: the unsynced swell shows milliseconds, and the
        // synced shape shows its note value.
        EXPECT_EQ (knob->getValueInterface()->getCurrentValueAsString(),
                   module.panel.kind == ModulePanel::Kind::Swell ? "500 ms" : "1/8 D");
    }
    auto* field = content.tempoField.getAccessibilityHandler();
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getTitle(), "Own Tempo");
    EXPECT_EQ (field->getValueInterface()->getCurrentValueAsString(), "120.00 BPM");
    // Taken off the desktop so later tests start without this window.
    editor.removeFromDesktop();
}
