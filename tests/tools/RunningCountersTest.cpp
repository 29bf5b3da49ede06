// Counters that run for the whole session: a stage machine runs for weeks, and the densest hits at
// 192 kHz take a 32-bit count past its range within days. The module counters are 64-bit; the
// processor's atomic onset counters wrap (defined for atomics) and their readers count across the wrap.
#include "dsp/swell/ReverseSwell.h"
#include "dsp/VolumeShape.h"
#include "vesk-render/OfflineRender.h"

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>
#include <utility>

namespace
{
constexpr double rate = 48000.0;
constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

/** A click every quarter second, in both channels. */
juce::AudioBuffer<float> clickTrain (double seconds)
{
    juce::AudioBuffer<float> audio (2, (int) (seconds * rate));
    audio.clear();
    for (int i = 0; i < audio.getNumSamples(); i += 12000)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, 0.9f);
    return audio;
}

/** Renders `audio` through vesk-render's offline loop, from and into WAV data in memory. */
OfflineRender::Report renderOffline (VeskAudioProcessor& processor, const juce::AudioBuffer<float>& audio)
{
    juce::WavAudioFormat wav;
    juce::MemoryBlock input;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (input, false), rate, 2, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (input, false), true));
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream(), rate, 2, 32, {}, 0));

    OfflineRender::Settings settings;
    settings.seed = 3;
    return OfflineRender::run (processor, *reader, writer.get(), settings);
}

constexpr OnsetRecord fullHit { 0, 1.0f, 1.0f, 0.5f };
} // namespace

// The module counters are private and only ever count up one at a time, so their width is what keeps
// them from wrapping: 64 bits in each module and in the report the processor hands them on in.
TEST (RunningCounters, ModuleCountsRunPastTheIntRange)
{
    using SwellCount = decltype (std::declval<const ReverseSwell&>().eventsBuilt());
    using ShapeCount = decltype (std::declval<const VolumeShape&>().voicesStarted());
    static_assert (std::is_same_v<SwellCount, std::int64_t>);
    static_assert (std::is_same_v<ShapeCount, std::int64_t>);
    static_assert (std::is_same_v<decltype (EngineTelemetry::swellEventsBuilt), std::atomic<SwellCount>>);
    static_assert (std::is_same_v<decltype (EngineTelemetry::shapeVoicesStarted), std::atomic<ShapeCount>>);

    // And each event and voice counts once.
    constexpr int latency = 12000;
    ReverseSwell swell;
    swell.prepare (rate, 2);
    swell.updateSettings ({}, HeldNotes {});
    LookaheadBuffer ring;
    ring.prepare (2, LookaheadBuffer::lengthFor (latency));
    swell.buildEvents (true, true, 0, latency, ring, 1.0f, 1.0f);
    EXPECT_EQ (swell.eventsBuilt(), 2);

    VolumeShape shape;
    shape.prepare (rate);
    for (int hit = 0; hit < 3; ++hit)
        shape.trigger (0, latency, fullHit);
    EXPECT_EQ (shape.voicesStarted(), 3);
}

TEST (RunningCounters, CountsBetweenTwoReadingsOfAWrappingCounter)
{
    struct Case { int before, now, count; };
    const Case cases[] = {
        { 0, 0, 0 },
        { 5, 12, 7 },
        { -3, 2, 5 },
        { intMax, intMax, 0 },
        { intMax - 1, intMin + 5, 7 },      // across the wrap
        { intMax, intMin, 1 },
        { intMin, -1, intMax },             // the most a report can hold
        { -1, 0, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (OfflineRender::countSince (c.before, c.now), c.count) << c.before << " -> " << c.now;
}

// The report counts what this render added, whatever the counters held before it.
TEST (RunningCounters, RenderReportCountsWhatTheRenderAdded)
{
    const auto audio = clickTrain (2.0);
    VeskAudioProcessor processor;
    const auto first = renderOffline (processor, audio);
    ASSERT_GT (first.onsets, 3);
    ASSERT_GT (first.swellEvents, 3);
    ASSERT_GT (first.shapeVoices, 3);
    EXPECT_EQ (first.onsets, processor.telemetry().onsetCount.load());
    EXPECT_EQ (first.swellEvents, processor.telemetry().swellEventsBuilt.load());
    EXPECT_EQ (first.shapeVoices, processor.telemetry().shapeVoicesStarted.load());

    const auto second = renderOffline (processor, audio);
    EXPECT_EQ (second.onsets, first.onsets);
    EXPECT_EQ (second.swellEvents, first.swellEvents);
    EXPECT_EQ (second.shapeVoices, first.shapeVoices);
    EXPECT_EQ (processor.telemetry().onsetCount.load(), 2 * first.onsets);
}
