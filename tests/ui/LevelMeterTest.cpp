#include "dsp/EngineTelemetry.h"
#include "ui/LevelMeter.h"
#include "ui/OnsetVisualizer.h"
#include "ui/Theme.h"

#include "UiTestSupport.h"
#include "support/ProcessorHarness.h"

namespace
{
/** Colour of `over` drawn at `alpha` (0..255) on an opaque `under`. */
juce::Colour blend (juce::Colour under, juce::Colour over, int alpha) { return under.overlaidWith (over.withAlpha ((juce::uint8) alpha)); }
} // namespace

TEST (LevelMeter, RisesAtOnceAndFallsFifteenPercentPerTickUntilTheStepIsTiny)
{
    float source = 0.9f;
    LevelMeter meter ([&] { return source; });

    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.9f);

    source = 0.0f;
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.765f);
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.65025f);

    source = 0.7f; // a value between the falling bar and the old peak is taken at once
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.7f);

    source = 0.0f;
    for (int tick = 0; tick < 200; ++tick)
        meter.timerCallback();
    // The fall stops once a tick would move the bar by no more than 0.001, i.e. at or below 0.001 / 0.15.
    const float rest = meter.getLevel();
    EXPECT_GT (rest, 0.85f * 0.001f / 0.15f);
    EXPECT_LE (rest, 0.001f / 0.15f);
    meter.timerCallback();
    EXPECT_EQ (meter.getLevel(), rest);
}

TEST (LevelMeter, BarWidthIsLinearAndItsColourWarnsNearFullScale)
{
    float source = 0.0f;
    LevelMeter meter ([&] { return source; });
    meter.setBounds (0, 0, 80, 6);

    struct Case
    {
        float level;
        juce::Colour colour;
        int lastBarPixel; // the bar spans 0.5 .. 0.5 + level * 79
    };
    const Case cases[] = { { 0.5f, Theme::swellAccent, 38 }, { 0.9f, Theme::meterWarning, 70 }, { 1.0f, Theme::meterClipping, 78 },
                           { 1.7f, Theme::meterClipping, 78 } };
    for (const auto& c : cases)
    {
        LevelMeter fresh ([&] { return c.level; });
        fresh.setBounds (0, 0, 80, 6);
        fresh.timerCallback();
        const auto image = UiTest::paint (fresh);
        EXPECT_COLOUR_NEAR (image.getPixelAt (20, 3), c.colour);
        EXPECT_COLOUR_NEAR (image.getPixelAt (c.lastBarPixel, 3), c.colour);
        if (c.lastBarPixel + 2 < 79)
            EXPECT_COLOUR_NEAR (image.getPixelAt (c.lastBarPixel + 2, 3), Theme::knobTrack);
    }

    // Silence shows only the track.
    meter.timerCallback();
    EXPECT_COLOUR_NEAR (UiTest::paint (meter).getPixelAt (20, 3), Theme::knobTrack);
}

class OnsetVisualizerTest : public ::testing::Test
{
protected:
    static constexpr int width = 712, height = 64;

    void SetUp() override { view.setBounds (0, 0, width, height); }

    /** x of the middle of the column k ticks old (0 = the newest). */
    static int columnX (int age) { return (int) ((239.5f - (float) age) * (float) width / 240.0f); }

    juce::Colour pixel (int age, int y) { return UiTest::paint (view).getPixelAt (columnX (age), y); }

    EngineTelemetry telemetry; // staged by hand, as a running processor would move it
    OnsetVisualizer view { telemetry };
};

TEST_F (OnsetVisualizerTest, EachModulesFiresBecomeOneColumnPerTickThatScrollsLeft)
{
    view.timerCallback(); // nothing fired yet
    EXPECT_COLOUR_NEAR (pixel (0, 20), Theme::surface);

    telemetry.swellOnsetCount += 3; // several fires within one tick give one mark
    view.timerCallback();
    const auto swellColumn = blend (Theme::surface, Theme::swellAccent, 0x8c);
    EXPECT_COLOUR_NEAR (pixel (0, 20), swellColumn);

    view.timerCallback();
    EXPECT_COLOUR_NEAR (pixel (0, 20), Theme::surface);
    EXPECT_COLOUR_NEAR (pixel (1, 20), swellColumn);

    ++telemetry.swellOnsetCount;
    ++telemetry.shapeOnsetCount;
    view.timerCallback();
    const auto bothColumn = blend (swellColumn, Theme::shapeAccent, 0x8c);
    EXPECT_COLOUR_NEAR (pixel (0, 20), bothColumn);

    // Away from the rounded corners: a column is 60 pixels tall, y 2 .. 62.
    for (int tick = 0; tick < 10; ++tick)
        view.timerCallback();
    EXPECT_COLOUR_NEAR (pixel (10, 2), bothColumn);
    EXPECT_COLOUR_NEAR (pixel (10, 61), bothColumn);
    EXPECT_COLOUR_NEAR (pixel (10, 62), Theme::surface);

    // The ring holds 240 ticks: the column stays until it is 239 ticks old, then leaves.
    for (int tick = 0; tick < 229; ++tick)
        view.timerCallback();
    EXPECT_COLOUR_NEAR (pixel (239, 20), bothColumn);
    view.timerCallback();
    EXPECT_COLOUR_NEAR (pixel (239, 20), Theme::surface);
}

TEST (OnsetVisualizer, DrawsOnEverySecondTickAndStopsOnceAFrameShowedTheRingSilent)
{
    // However the last sound falls on the two ticks of a frame, the frame that shows it gone is drawn.
    for (const int loudTicks : { 60, 61 })
    {
        EngineTelemetry telemetry;
        OnsetVisualizer view { telemetry };
        view.setBounds (0, 0, 712, 64);
        auto& repaints = UiTest::RepaintRecorder::attachTo (view);

        telemetry.outputLevel = 0.5f;
        for (int tick = 0; tick < loudTicks; ++tick)
            view.timerCallback();
        EXPECT_EQ ((int) repaints.areas.size(), loudTicks / 2) << loudTicks;

        // The last loud tick leaves the ring 240 ticks after it was written.
        telemetry.outputLevel = 0.0f;
        int lastDrawn = 0;
        for (int quietTick = 1; quietTick <= 400; ++quietTick)
        {
            const auto before = repaints.areas.size();
            view.timerCallback();
            if (repaints.areas.size() > before)
                lastDrawn = quietTick;
        }
        EXPECT_GE (lastDrawn, OnsetVisualizer::historySize) << loudTicks;
        EXPECT_LE (lastDrawn, OnsetVisualizer::historySize + 1) << loudTicks;
    }
}

TEST_F (OnsetVisualizerTest, CountersAlreadyRunningWhenTheViewOpensGiveOneMarkEach)
{
    telemetry.swellOnsetCount = 17;
    telemetry.shapeOnsetCount = 5;
    view.timerCallback();
    EXPECT_COLOUR_NEAR (pixel (0, 10), blend (blend (Theme::surface, Theme::swellAccent, 0x8c), Theme::shapeAccent, 0x8c));
    view.timerCallback();
    EXPECT_COLOUR_NEAR (pixel (0, 10), Theme::surface);

    // So does a view opened while they run.
    OnsetVisualizer opened { telemetry };
    opened.advance (0.0);
    EXPECT_TRUE (opened.swellMarkAt (0));
    EXPECT_TRUE (opened.shapeMarkAt (0));
    opened.advance (1000.0 / 60.0);
    EXPECT_FALSE (opened.swellMarkAt (0));
}

TEST_F (OnsetVisualizerTest, TheLevelEnvelopeSpansTwentySevenPixelsEachSideAndClipsAtFullScale)
{
    const auto envelope = Theme::surface.overlaidWith (Theme::onsetEnvelope);
    for (const float level : { 0.5f, 1.0f, 3.0f })
    {
        telemetry.outputLevel = level;
        for (int tick = 0; tick < 10; ++tick)
            view.timerCallback();

        const int reach = (int) (juce::jmin (level, 1.0f) * 27.0f);
        EXPECT_COLOUR_NEAR (pixel (4, 32 - reach + 1), envelope) << level;
        EXPECT_COLOUR_NEAR (pixel (4, 32 + reach - 2), envelope) << level;
        EXPECT_COLOUR_NEAR (pixel (4, 32 - reach - 2), Theme::surface) << level;
        EXPECT_COLOUR_NEAR (pixel (4, 32 + reach + 1), Theme::surface) << level;
    }
}

TEST (OnsetVisualizer, EachTicksColumnsAreDrawnBeforeTheNextTicksSoANewerSwellCoversAnOlderShape)
{
    // 120 pixels wide: a tick is half a pixel, and every column is one pixel wide, so the column of tick
    // k + 1 covers the right half of tick k's column.
    EngineTelemetry telemetry;
    OnsetVisualizer view { telemetry };
    view.setBounds (0, 0, 120, 64);

    for (int tick = 0; tick < OnsetVisualizer::historySize; ++tick)
    {
        if (tick == 100)
            ++telemetry.shapeOnsetCount;
        if (tick == 101)
            ++telemetry.swellOnsetCount;
        view.timerCallback();
    }

    // After a full ring the oldest tick is drawn first, so tick 100 spans x 50 .. 51 and tick 101 x 50.5 .. 51.5.
    const auto image = UiTest::paint (view);
    const auto shapeUnder = blend (Theme::surface, Theme::shapeAccent, 0x8c);
    EXPECT_COLOUR_NEAR (image.getPixelAt (50, 40), blend (shapeUnder, Theme::swellAccent, 0x8c / 2));
    EXPECT_COLOUR_NEAR (image.getPixelAt (51, 40), blend (Theme::surface, Theme::swellAccent, 0x8c / 2));
}

TEST (OnsetVisualizer, EachFireColumnSitsOnTheLevelOfItsHitAtEveryLatency)
{
    // A click every half second through a processor whose modules fire but add nothing to the sound: the
    // output level jumps where a click leaves the look-ahead. One block per 1/60 s tick, as if played
    // in real time with the view open.
    constexpr double rate = 48000.0;
    constexpr int tickSamples = 800;
    for (const int latencyMode : { 0, 1, 2 })
    {
        SCOPED_TRACE (latencyMode);
        ProcessorHarness harness (rate, 2, tickSamples);
        harness.set ("latencyMode", (float) latencyMode);
        harness.set ("rsMix", 0.0f);
        harness.set ("vsMix", 0.0f);
        harness.prepare();
        OnsetVisualizer view { harness.processor.telemetry() };
        view.setBounds (0, 0, 712, 64);

        std::vector<float> block ((size_t) tickSamples, 0.0f);
        for (int tick = 0; tick < OnsetVisualizer::historySize; ++tick)
        {
            block[0] = tick % 30 == 5 ? 0.9f : 0.0f;
            harness.renderMono (block);
            view.advance (tick * 1000.0 / 60.0);
        }

        int marks = 0;
        for (int age = OnsetVisualizer::historySize - 2; age >= 0; --age)
        {
            const bool levelJumps = view.levelAt (age) > view.levelAt (age + 1) + 0.3f;
            EXPECT_EQ (view.swellMarkAt (age), levelJumps) << "tick age " << age;
            EXPECT_EQ (view.shapeMarkAt (age), levelJumps) << "tick age " << age;
            marks += view.swellMarkAt (age) ? 1 : 0;
        }
        // Eight clicks; those of the last look-ahead have not reached the output yet.
        EXPECT_EQ (marks, latencyMode == 0 ? 8 : latencyMode == 1 ? 7 : 5);
    }
}
