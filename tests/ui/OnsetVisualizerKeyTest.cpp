// The onset view with hits from the key input or MIDI notes: their marks, and the line it shows while
// the chosen key brings nothing.
#include "dsp/TriggerParameters.h"
#include "ui/OnsetVisualizer.h"
#include "ui/Theme.h"

#include "UiTestSupport.h"
#include "support/ProcessorHarness.h"

namespace
{
constexpr double rate = 48000.0;
constexpr int tickSamples = 800; // one block per 1/60 s tick, as if played in real time with the view open
constexpr double tickMs = 1000.0 / 60.0;

/** What the host hands over as key. */
enum class Key
{
    none,
    silent,
    clicks
};

/** A processor whose hits come from `source`, its onset view open beside it, both driven a tick at a
    time: one block through the processor, then one tick of the view. The block holds the track's two
    channels, then the key's two when the host hands a key over. A click every half second goes where
    the source listens: on the track for "Input", on the key for "Key Input" (when the key carries
    clicks), as a note-on for "MIDI Notes"; the track is otherwise silent. */
struct ProcessorWithView
{
    explicit ProcessorWithView (int hitSource)
    {
        harness.set ("triggerSource", (float) hitSource);
        harness.set ("latencyMode", 0.0f); // 250 ms
        harness.prepare();
        view.setBounds (0, 0, 712, 64);
    }

    int source() const { return (int) harness.get ("triggerSource"); }

    void play (int ticks, Key key)
    {
        juce::AudioBuffer<float> block (key == Key::none ? 2 : 4, tickSamples);
        juce::MidiBuffer midi;
        for (int i = 0; i < ticks; ++i, ++tick)
        {
            const bool click = tick % 30 == 5;
            block.clear();
            midi.clear();
            if (click && source() == TriggerParameters::sourceInput)
                block.setSample (0, 0, 0.9f);
            if (click && source() == TriggerParameters::sourceKey && key == Key::clicks)
                block.setSample (2, 0, 0.9f);
            if (click && source() == TriggerParameters::sourceMidi)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            harness.processor.processBlock (block, midi);
            view.advance (tick * tickMs);
        }
    }

    /** The time of the last tick played. */
    double nowMs() const { return (tick - 1) * tickMs; }

    int tick = 0;
    ProcessorHarness harness { rate, 2, tickSamples };
    OnsetVisualizer view { harness.processor.telemetry(), [this] { return source() == TriggerParameters::sourceKey; } };
};
} // namespace

TEST (OnsetViewOfAProcessor, HitsFromTheKeyOrMidiNotesAreMarkedAsHitsFromTheInputAre)
{
    for (const int source : { TriggerParameters::sourceInput, TriggerParameters::sourceKey, TriggerParameters::sourceMidi })
    {
        SCOPED_TRACE (TriggerParameters::sourceNames[source]);
        ProcessorWithView e (source);
        e.play (OnsetVisualizer::historySize, Key::clicks);

        int swellMarks = 0, shapeMarks = 0;
        for (int age = 0; age < OnsetVisualizer::historySize; ++age)
        {
            swellMarks += e.view.swellMarkAt (age) ? 1 : 0;
            shapeMarks += e.view.shapeMarkAt (age) ? 1 : 0;
        }
        // Eight clicks in four seconds, all out of the 250 ms look-ahead by the end.
        EXPECT_EQ (swellMarks, 8);
        EXPECT_EQ (shapeMarks, 8);
    }
}

TEST (OnsetViewOfAProcessor, SaysSoOnlyWhileTheChosenKeyBringsNothing)
{
    struct Case
    {
        const char* name;
        int source;
        Key key;
        const char* afterOneSecond;
        const char* afterThreeSeconds;
    };
    const Case cases[] = {
        { "Key Input, no key bus", TriggerParameters::sourceKey, Key::none, MissingKeyNotice::noKeyText, MissingKeyNotice::noKeyText },
        { "Key Input, a silent key", TriggerParameters::sourceKey, Key::silent, "", MissingKeyNotice::silentKeyText },
        { "Key Input, a key with clicks", TriggerParameters::sourceKey, Key::clicks, "", "" },
        { "Input, no key bus", TriggerParameters::sourceInput, Key::none, "", "" },
        { "Input, a silent key", TriggerParameters::sourceInput, Key::silent, "", "" },
        { "MIDI Notes, no key bus", TriggerParameters::sourceMidi, Key::none, "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorWithView e (c.source);
        e.play (60, c.key);
        EXPECT_EQ (e.view.keyNotice(), c.afterOneSecond);
        e.play (120, c.key);
        EXPECT_EQ (e.view.keyNotice(), c.afterThreeSeconds);
    }
}

TEST (OnsetViewOfAProcessor, TheMissingKeyLineGoesWhenAKeyArrivesAndTheSilentOneTwoSecondsAfterTheKeyFellQuiet)
{
    ProcessorWithView e (TriggerParameters::sourceKey);
    e.play (10, Key::none);
    EXPECT_EQ (e.view.keyNotice(), MissingKeyNotice::noKeyText);
    e.play (1, Key::clicks);
    EXPECT_EQ (e.view.keyNotice(), "");

    // After its last click the key's level decays; once under the quietest threshold (-60 dB) it is
    // silence, shown as such two seconds later.
    e.play (30, Key::clicks);
    const float quietest = juce::Decibels::decibelsToGain (TriggerParameters::threshold.start);
    double quietFromMs = -1.0;
    double shownFromMs = -1.0;
    for (int i = 0; i < 600 && shownFromMs < 0.0; ++i)
    {
        e.play (1, Key::silent);
        if (quietFromMs < 0.0 && e.harness.processor.telemetry().keyLevel.load() < quietest)
            quietFromMs = e.nowMs();
        if (e.view.keyNotice() == MissingKeyNotice::silentKeyText)
            shownFromMs = e.nowMs();
        else
            ASSERT_EQ (e.view.keyNotice(), "") << e.nowMs();
    }
    ASSERT_GT (quietFromMs, 0.0) << "the key's level never fell under the quietest threshold";
    ASSERT_GT (shownFromMs, 0.0) << "the silent key was never shown";
    EXPECT_GE (shownFromMs - quietFromMs, MissingKeyNotice::silenceShownAfterMs);
    EXPECT_LE (shownFromMs - quietFromMs, MissingKeyNotice::silenceShownAfterMs + tickMs);

    // The next click clears it at once.
    while (e.tick % 30 != 5)
        e.play (1, Key::silent);
    e.play (1, Key::clicks);
    EXPECT_EQ (e.view.keyNotice(), "");
}

TEST (OnsetVisualizer, TheKeyLineStandsReadableOnItsOwnFaceAtTheTopRightClearOfTheCaption)
{
    // Staged by hand: a loud output, whose envelope reaches the top of the view behind the line.
    EngineTelemetry telemetry;
    telemetry.outputLevel = 1.0f;
    bool listensToKey = true;
    OnsetVisualizer view { telemetry, [&] { return listensToKey; } };
    view.setBounds (0, 0, 712, 64);
    const juce::Rectangle<int> caption (10, 6, 160, 14);
    const auto envelope = Theme::surface.overlaidWith (Theme::onsetEnvelope);

    struct Case
    {
        bool keyArrived;
        const char* notice;
    };
    juce::Rectangle<int> lastArea;
    double nowMs = 0.0;
    for (const auto& c : { Case { false, MissingKeyNotice::noKeyText }, Case { true, MissingKeyNotice::silentKeyText } })
    {
        SCOPED_TRACE (c.notice);
        telemetry.keyArrived = c.keyArrived;
        for (; view.keyNotice() != c.notice && nowMs < 3000.0; nowMs += tickMs)
            view.advance (nowMs);
        ASSERT_EQ (view.keyNotice(), c.notice);

        const auto area = view.keyNoticeArea();
        EXPECT_TRUE (view.getLocalBounds().reduced (4).contains (area));
        EXPECT_EQ (area.getRight(), view.getWidth() - 8);
        EXPECT_FALSE (area.intersects (caption));
        const auto image = UiTest::paint (view);
        EXPECT_GE (UiTest::inkContrast (image, area.reduced (2), Theme::surface), 4.5);
        EXPECT_COLOUR_NEAR (image.getPixelAt (area.getX() + 3, area.getCentreY()), Theme::surface); // the envelope stays behind it
        lastArea = area;
    }

    // Listening to the input: the envelope shows where the line stood.
    listensToKey = false;
    view.advance (nowMs);
    EXPECT_EQ (view.keyNotice(), "");
    EXPECT_TRUE (view.keyNoticeArea().isEmpty());
    EXPECT_COLOUR_NEAR (UiTest::paint (view).getPixelAt (lastArea.getX() + 3, lastArea.getCentreY()), envelope);
}
