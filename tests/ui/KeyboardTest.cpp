#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "ui/ShapeControls.h"
#include "ui/SwellControls.h"

#include "UiTestSupport.h"
#include "support/ProcessorHarness.h"

namespace
{
const juce::KeyPress up (juce::KeyPress::upKey), down (juce::KeyPress::downKey), right (juce::KeyPress::rightKey),
    left (juce::KeyPress::leftKey), pageUp (juce::KeyPress::pageUpKey), pageDown (juce::KeyPress::pageDownKey),
    home (juce::KeyPress::homeKey), end (juce::KeyPress::endKey), tab (juce::KeyPress::tabKey), space (juce::KeyPress::spaceKey, {}, ' '),
    enter (juce::KeyPress::returnKey);
const juce::KeyPress shiftUp (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0),
    shiftDown (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0),
    shiftTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);

class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override { harness.prepare(); }

    juce::RangedAudioParameter& parameter (const char* id) { return *harness.processor.parameters.getParameter (id); }

    /** A press that must be the control's, as one host gesture of `id` and one step of the undo. */
    void expectOneStep (juce::Component& control, const juce::KeyPress& key, const char* id)
    {
        const float before = harness.get (id);
        UiTest::GestureRecorder host (parameter (id));
        ASSERT_TRUE (control.keyPressed (key));
        EXPECT_EQ (host.events, UiTest::oneGesture);
        const float after = harness.get (id);
        content.undo.undo();
        EXPECT_EQ (harness.get (id), before);
        content.undo.redo();
        EXPECT_EQ (harness.get (id), after);
    }

    ProcessorHarness harness;
    VeskAudioProcessorEditor editor{ harness.processor };
    VeskContent& content = editor.getContent();
};

/** The tests that show the editor in a focused window and send it mouse and key events as X does. */
VESK_FIXTURE_SHOWING_WINDOWS (KeyboardWindowTest, KeyboardTest);

std::string keyName (const juce::KeyPress& key) { return key.getTextDescription().toStdString(); }
} // namespace

TEST_F (KeyboardTest, HighHzSweepsItsRangeInAFewDozenArrowPresses)
{
    auto& knob = content.hiHzKnob;
    harness.set ("hiHz", 20.0f);
    int presses = 0;
    while (harness.get ("hiHz") < 20000.0f && presses < 1000)
    {
        ++presses;
        expectOneStep (knob, up, "hiHz");
    }
    EXPECT_GE (presses, 24);
    EXPECT_LE (presses, 60);

    // Each press a like share of the way, in the knob's skewed proportion: three from 8 kHz go well past 9 kHz.
    harness.set ("hiHz", 8000.0f);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (knob.keyPressed (up));
    EXPECT_GT (harness.get ("hiHz"), 9000.0f);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (knob.keyPressed (left));
    EXPECT_NEAR (harness.get ("hiHz"), 8000.0f, 1.0f);
}

TEST_F (KeyboardTest, ArrowsStepMusicallyShiftFinePagesCoarseAndHomeAndEndGoToTheEnds)
{
    auto& pitch = dynamic_cast<SwellControls&> (*content.swellPanel->controls).pitch.knob;
    struct Case
    {
        juce::Component& knob;
        const char* id;
        float from;
        juce::KeyPress key;
        float to;
    };
    const Case cases[] = {
        // A 48th of a +-24 range: one semitone, one dB.
        { pitch, "rsPitch", 0.0f, up, 1.0f },
        { pitch, "rsPitch", 0.0f, down, -1.0f },
        { pitch, "rsPitch", 0.0f, shiftUp, 0.1f },
        { pitch, "rsPitch", 0.0f, pageUp, 8.0f },
        { pitch, "rsPitch", 0.0f, home, -24.0f },
        { pitch, "rsPitch", 0.0f, end, 24.0f },
        { content.gainKnob, "outputGain", 0.0f, right, 1.0f },
        { content.gainKnob, "outputGain", 0.0f, shiftDown, -0.1f },
        { content.gainKnob, "outputGain", 0.0f, pageDown, -8.0f },
        // Whole dB and beats per minute.
        { content.thresholdKnob, "threshold", -24.0f, up, -23.0f },
        { content.thresholdKnob, "threshold", -24.0f, shiftDown, -24.1f },
        { content.thresholdKnob, "threshold", -24.0f, pageUp, -16.0f },
        { content.tempoField, "ownTempo", 120.0f, up, 121.0f },
        { content.tempoField, "ownTempo", 120.0f, pageDown, 112.0f },
        // A 0..1 knob, and the ends of a frequency.
        { content.probabilityKnob, "probability", 0.5f, pageDown, 0.333f },
        { content.loHzKnob, "loHz", 500.0f, home, 20.0f },
        { content.loHzKnob, "loHz", 500.0f, end, 20000.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " " + keyName (c.key));
        harness.set (c.id, c.from);
        expectOneStep (c.knob, c.key, c.id);
        EXPECT_NEAR (harness.get (c.id), c.to, 1.0e-3f);
    }
}

TEST_F (KeyboardTest, ASyncedLengthStepsOneNoteValueAPress)
{
    constexpr int thirtySecond = 1, eighth = 6, whole = 14;
    auto& length = dynamic_cast<SwellControls&> (*content.swellPanel->controls).length.knob;
    harness.set ("rsSync", (float) eighth);
    for (int entry = eighth + 1; entry <= whole; ++entry)
    {
        expectOneStep (length, up, "rsSync");
        EXPECT_EQ (harness.get ("rsSync"), (float) entry);
    }
    expectOneStep (length, home, "rsSync");
    EXPECT_EQ (harness.get ("rsSync"), (float) thirtySecond); // never off: the note button turns sync off
    expectOneStep (length, shiftUp, "rsSync");
    EXPECT_EQ (harness.get ("rsSync"), (float) thirtySecond + 1);
}

TEST_F (KeyboardTest, TheBandsThumbsMoveByKeyTabGoingFromTheLowToTheHighOne)
{
    for (auto* panel : { content.swellPanel.get(), content.shapePanel.get() })
    {
        const bool swell = panel == content.swellPanel.get();
        const char* lowID = swell ? "rsLoHz" : "vsLoHz";
        const char* highID = swell ? "rsHiHz" : "vsHiHz";
        SCOPED_TRACE (lowID);
        auto& band = panel->bandSlider;
        EXPECT_TRUE (band.getTooltip().contains ("Tab goes from the low edge to the high edge"));
        EXPECT_EQ (band.getDescription(), band.getTooltip());
        harness.set (lowID, 100.0f);
        harness.set (highID, 5000.0f);
        panel->timerCallback();

        // The low thumb: a 48th of the band's travel a press, only the low edge's host hearing of it.
        ASSERT_EQ (band.thumbWithFocus(), BandSlider::Thumb::low);
        const double lowAt = band.valueToProportionOfLength (100.0);
        {
            UiTest::GestureRecorder otherEdge (parameter (highID));
            expectOneStep (band, up, lowID);
            EXPECT_TRUE (otherEdge.events.empty());
        }
        EXPECT_NEAR (band.valueToProportionOfLength (harness.get (lowID)), lowAt + 1.0 / 48.0, 1.0e-3);
        EXPECT_EQ (band.getMinValue(), harness.get (lowID));
        expectOneStep (band, end, lowID); // stops at the high edge
        EXPECT_EQ (harness.get (lowID), 5000.0f);
        expectOneStep (band, home, lowID);
        EXPECT_EQ (harness.get (lowID), 20.0f);
        EXPECT_FALSE (band.keyPressed (shiftTab)); // back to the control before

        // Tab: the high thumb.
        ASSERT_TRUE (band.keyPressed (tab));
        ASSERT_EQ (band.thumbWithFocus(), BandSlider::Thumb::high);
        {
            UiTest::GestureRecorder otherEdge (parameter (lowID));
            expectOneStep (band, pageDown, highID);
            EXPECT_TRUE (otherEdge.events.empty());
        }
        EXPECT_NEAR (band.valueToProportionOfLength (harness.get (highID)), band.valueToProportionOfLength (5000.0) - 8.0 / 48.0, 1.0e-3);
        expectOneStep (band, home, highID); // stops at the low edge
        EXPECT_EQ (harness.get (highID), 20.0f);
        EXPECT_EQ (harness.get (lowID), 20.0f);
        EXPECT_FALSE (band.keyPressed (tab)); // on to the next control
        ASSERT_TRUE (band.keyPressed (shiftTab));
        EXPECT_EQ (band.thumbWithFocus(), BandSlider::Thumb::low);
    }
}

namespace
{
/** The editor in a window of its own with the X focus, taking mouse and key events through its peer
    as it does from X. */
class FocusedEditorWindow
{
public:
    explicit FocusedEditorWindow (VeskAudioProcessorEditor& shown) : editor (shown)
    {
        editor.setVisible (true);
        editor.addToDesktop (0);
        peer = editor.getPeer();
        if (peer == nullptr)
            return;
        pumpMessagesUntil (5000.0,
                           [this]
                           {
                               BareXServer::focusWindow (editor.getWindowHandle());
                               return peer->isFocused();
                           });
    }

    ~FocusedEditorWindow() { editor.removeFromDesktop(); }

    bool focused() const { return peer != nullptr && peer->isFocused(); }

    /** A left click at `where` in `target`, as X reports it: a move there, the button down, then up. */
    void click (juce::Component& target, juce::Point<int> where)
    {
        const auto inPeer = editor.getLocalPoint (&target, where).toFloat();
        const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        const auto send = [this, inPeer] (juce::ModifierKeys modifiers)
        {
            juce::ModifierKeys::currentModifiers = modifiers;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, modifiers, 0.0f, 0.0f,
                                    juce::Time::currentTimeMillis());
        };
        send ({});
        send (leftButton);
        send ({});
        pumpMessagesFor (50.0);
    }

    /** A key press as X reports it; whether the editor used it (else the host gets it). */
    bool press (const juce::KeyPress& key)
    {
        juce::ModifierKeys::currentModifiers = key.getModifiers();
        const bool used = peer->handleKeyPress (key);
        juce::ModifierKeys::currentModifiers = {};
        return used;
    }

private:
    VeskAudioProcessorEditor& editor;
    juce::ComponentPeer* peer = nullptr;
};
} // namespace

TEST_F (KeyboardWindowTest, AClickOnAPartThatTakesNoKeysLeavesSpaceAndReturnToTheHost)
{
    const UiTest::MenuWindowLock noMenuMeanwhile; // our window takes the focus from another test's menu
    FocusedEditorWindow window (editor);
    ASSERT_TRUE (window.focused());

    struct Target
    {
        const char* name;
        juce::Component& component;
        juce::Point<int> where;
    };
    auto& swellCurve = content.swellPanel->curveEditor;
    auto& shapeCurve = content.shapePanel->curveEditor;
    const Target targets[] = {
        { "swell curve", swellCurve, swellCurve.getLocalBounds().getCentre() },
        { "shape curve", shapeCurve, { shapeCurve.getWidth() / 3, shapeCurve.getHeight() / 4 } },
        { "shape panel title", *content.shapePanel, { 60, 18 } },
        { "onset view", *content.onsetVisualizer, content.onsetVisualizer->getLocalBounds().getCentre() },
    };
    for (const auto& target : targets)
    {
        SCOPED_TRACE (target.name);
        content.gainKnob.grabKeyboardFocus(); // some control has the focus before the click
        ASSERT_TRUE (content.gainKnob.hasKeyboardFocus (false));
        window.click (target.component, target.where);

        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        EXPECT_EQ (dynamic_cast<juce::Button*> (focused), nullptr) << focused->getTitle();
        EXPECT_EQ (focused, &content); // which takes the undo keys
        for (const auto& key : { space, enter })
        {
            SCOPED_TRACE (keyName (key));
            EXPECT_FALSE (window.press (key));
            EXPECT_EQ (harness.get ("rsEnable"), 1.0f);
            EXPECT_EQ (harness.get ("vsEnable"), 1.0f);
        }
    }

    // A focused knob steps with the arrows and leaves Space and Return to the host, Ctrl+Z to the undo.
    content.gainKnob.grabKeyboardFocus();
    for (const auto& key : { space, enter })
        EXPECT_FALSE (window.press (key)) << keyName (key);
    ASSERT_TRUE (window.press (up));
    EXPECT_EQ (harness.get ("outputGain"), 1.0f);
    EXPECT_TRUE (window.press (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (harness.get ("outputGain"), 0.0f);
}

TEST_F (KeyboardWindowTest, TabReachesTheBandsLowThumbThenItsHighOneThenTheNextControl)
{
    const UiTest::MenuWindowLock noMenuMeanwhile;
    FocusedEditorWindow window (editor);
    ASSERT_TRUE (window.focused());
    auto& band = content.shapePanel->bandSlider;
    auto& mix = dynamic_cast<ShapeControls&> (*content.shapePanel->controls).mix.knob;

    mix.grabKeyboardFocus(); // the control before the band
    ASSERT_TRUE (window.press (tab));
    ASSERT_TRUE (band.hasKeyboardFocus (false));
    EXPECT_EQ (band.thumbWithFocus(), BandSlider::Thumb::low);
    EXPECT_TRUE (window.press (right));
    EXPECT_GT (harness.get ("vsLoHz"), 20.0f);

    ASSERT_TRUE (window.press (tab));
    EXPECT_TRUE (band.hasKeyboardFocus (false));
    EXPECT_EQ (band.thumbWithFocus(), BandSlider::Thumb::high);
    EXPECT_TRUE (window.press (left));
    EXPECT_LT (harness.get ("vsHiHz"), 20000.0f);

    ASSERT_TRUE (window.press (tab));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &content.shapePanel->templateBox);

    // Back by Shift+Tab: the high thumb first.
    ASSERT_TRUE (window.press (shiftTab));
    ASSERT_TRUE (band.hasKeyboardFocus (false));
    EXPECT_EQ (band.thumbWithFocus(), BandSlider::Thumb::high);
}
