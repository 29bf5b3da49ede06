// The onset view with hits from the key input or MIDI notes: their marks, and the line it shows while
// the chosen key brings nothing or nothing reaches the input.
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
    clicks), as a note-on for "MIDI Notes"; the track is otherwise silent. A view that watches the input
    counts the processor's blocks. */
struct ProcessorWithView
{
    explicit ProcessorWithView (int hitSource, bool watchesInput = false, bool inStandAlone = false)
        : view (harness.processor.telemetry(), [this] { return source() == TriggerParameters::sourceKey; },
                watchesInput ? std::function<std::uint32_t()> ([this] { return harness.processor.telemetry().blocksProcessed.load(); }) : nullptr, inStandAlone)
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
            if (click && source() == TriggerParameters::sourceInput && ! silentTrack)
                block.setSample (0, 0, 0.9f);
            if (click && source() == TriggerParameters::sourceKey && key == Key::clicks)
                block.setSample (2, 0, 0.9f);
            if (click && source() == TriggerParameters::sourceMidi)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            harness.processor.processBlock (block, midi);
            view.advance (tick * tickMs);
        }
    }

    /** Ticks of the view while no block arrives (the audio stopped). */
    void wait (int ticks)
    {
        for (int i = 0; i < ticks; ++i, ++tick)
            view.advance (tick * tickMs);
    }

    /** The time of the last tick played. */
    double nowMs() const { return (tick - 1) * tickMs; }

    int tick = 0;
    bool silentTrack = false; // no clicks on the track even when the hits come from it
    ProcessorHarness harness { rate, 2, tickSamples };
    OnsetVisualizer view;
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
        EXPECT_EQ (e.view.notice(), c.afterOneSecond);
        e.play (120, c.key);
        EXPECT_EQ (e.view.notice(), c.afterThreeSeconds);
    }
}

TEST (OnsetViewOfAProcessor, TheMissingKeyLineGoesWhenAKeyArrivesAndTheSilentOneTwoSecondsAfterTheKeyFellQuiet)
{
    ProcessorWithView e (TriggerParameters::sourceKey);
    e.play (10, Key::none);
    EXPECT_EQ (e.view.notice(), MissingKeyNotice::noKeyText);
    e.play (1, Key::clicks);
    EXPECT_EQ (e.view.notice(), "");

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
        if (e.view.notice() == MissingKeyNotice::silentKeyText)
            shownFromMs = e.nowMs();
        else
            ASSERT_EQ (e.view.notice(), "") << e.nowMs();
    }
    ASSERT_GT (quietFromMs, 0.0) << "the key's level never fell under the quietest threshold";
    ASSERT_GT (shownFromMs, 0.0) << "the silent key was never shown";
    EXPECT_GE (shownFromMs - quietFromMs, MissingKeyNotice::silenceShownAfterMs);
    EXPECT_LE (shownFromMs - quietFromMs, MissingKeyNotice::silenceShownAfterMs + tickMs);

    // The next click clears it at once.
    while (e.tick % 30 != 5)
        e.play (1, Key::silent);
    e.play (1, Key::clicks);
    EXPECT_EQ (e.view.notice(), "");
}

TEST (OnsetViewOfAProcessor, SaysSoWhenNothingReachesTheInputForThreeSecondsTheKeysLineFirst)
{
    struct Case
    {
        const char* name;
        int source;
        bool silentTrack;
        Key key;
        const char* afterTwoAndAHalfSeconds;
        const char* afterFourSeconds;
    };
    const char* const noInput = NoInputNotice::plugInText;
    const Case cases[] = {
        { "Input, clicks on the track", TriggerParameters::sourceInput, false, Key::none, "", "" },
        { "Input, a silent track", TriggerParameters::sourceInput, true, Key::none, "", noInput },
        { "MIDI Notes, a silent track", TriggerParameters::sourceMidi, true, Key::none, "", noInput },
        { "Key Input, clicks on the key, a silent track", TriggerParameters::sourceKey, true, Key::clicks, "", noInput },
        { "Key Input, no key bus, a silent track", TriggerParameters::sourceKey, true, Key::none, MissingKeyNotice::noKeyText,
          MissingKeyNotice::noKeyText },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorWithView e (c.source, true);
        e.silentTrack = c.silentTrack;
        e.play (150, c.key);
        EXPECT_EQ (e.view.notice(), c.afterTwoAndAHalfSeconds);
        e.play (90, c.key);
        EXPECT_EQ (e.view.notice(), c.afterFourSeconds);
    }
}

TEST (OnsetViewOfAProcessor, SaysSoThreeSecondsAfterTheBlocksStoppedAndNoMoreOnceAClickArrives)
{
    for (const bool inStandAlone : { false, true })
    {
        SCOPED_TRACE (inStandAlone ? "stand-alone" : "plug-in");
        ProcessorWithView e (TriggerParameters::sourceInput, true, inStandAlone);
        e.play (60, Key::none);
        ASSERT_GT (e.harness.processor.telemetry().inputLevel.load(), QuietSpell::quietestHeard()) << "the level stands still without blocks";

        const double stoppedMs = e.nowMs();
        while (e.view.notice().isEmpty() && e.nowMs() < stoppedMs + 5000.0)
            e.wait (1);
        EXPECT_NEAR (e.nowMs() - stoppedMs, NoInputNotice::shownAfterMs, 2 * tickMs);
        EXPECT_EQ (e.view.notice(), inStandAlone ? NoInputNotice::standAloneText : NoInputNotice::plugInText);

        while (e.tick % 30 != 5)
            e.wait (1);
        e.play (1, Key::none);
        EXPECT_EQ (e.view.notice(), "");
    }
}

TEST (OnsetVisualizer, EachLineStandsReadableOnItsOwnFaceAtTheTopRightClearOfTheCaption)
{
    // Staged by hand: a loud output, whose envelope reaches the top of the view behind the line, and a
    // stand-alone whose input is muted (its blocks arrive, silent) until the input comes on.
    EngineTelemetry telemetry;
    telemetry.outputLevel = 1.0f;
    bool listensToKey = true;
    std::uint32_t blocks = 0;
    OnsetVisualizer view { telemetry, [&] { return listensToKey; }, [&] { return ++blocks; }, true };
    view.setBounds (0, 0, 712, 64);
    const juce::Rectangle<int> caption (10, 6, 160, 14);
    const auto envelope = Theme::surface.overlaidWith (Theme::onsetEnvelope);

    struct Case
    {
        bool listensToKey, keyArrived;
        const char* notice;
    };
    juce::Rectangle<int> lastArea;
    double nowMs = 0.0;
    for (const auto& c : { Case { true, false, MissingKeyNotice::noKeyText }, Case { true, true, MissingKeyNotice::silentKeyText },
                           Case { false, true, NoInputNotice::standAloneText } })
    {
        SCOPED_TRACE (c.notice);
        listensToKey = c.listensToKey;
        telemetry.keyArrived = c.keyArrived;
        for (; view.notice() != c.notice && nowMs < 5000.0; nowMs += tickMs)
            view.advance (nowMs);
        ASSERT_EQ (view.notice(), c.notice);

        const auto area = view.noticeArea();
        EXPECT_TRUE (view.getLocalBounds().reduced (4).contains (area));
        EXPECT_EQ (area.getRight(), view.getWidth() - 8);
        EXPECT_FALSE (area.intersects (caption));
        const auto image = UiTest::paint (view);
        EXPECT_GE (UiTest::inkContrast (image, area.reduced (2), Theme::surface), 4.5);
        EXPECT_COLOUR_NEAR (image.getPixelAt (area.getX() + 3, area.getCentreY()), Theme::surface); // the envelope stays behind it
        lastArea = area;
    }

    // The input comes on: the envelope shows where the line stood.
    telemetry.inputLevel = 0.5f;
    view.advance (nowMs);
    EXPECT_EQ (view.notice(), "");
    EXPECT_TRUE (view.noticeArea().isEmpty());
    EXPECT_COLOUR_NEAR (UiTest::paint (view).getPixelAt (lastArea.getX() + 3, lastArea.getCentreY()), envelope);
}
