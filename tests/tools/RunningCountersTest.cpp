// Counters that run for the whole session: a stage machine runs for weeks, and the densest hits at
// 192 kHz take a 32-bit count past its range within days. The module counters are 64-bit; the
// engine's atomic onset counters wrap (defined for atomics).
#include "dsp/swell/ReverseSwell.h"
#include "dsp/EngineTelemetry.h"
#include "dsp/VolumeShape.h"
#include "vesk-render/OfflineRender.h"

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>
#include <utility>

namespace
{
constexpr double rate = 48000.0;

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
OfflineRender::Report renderOffline (RenderSession& session, const juce::AudioBuffer<float>& audio)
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
    return OfflineRender::run (session, *reader, writer.get(), settings);
}

constexpr OnsetRecord fullHit { 0, 1.0f, 1.0f, 0.5f };
} // namespace

// The module counters are private and only ever count up one at a time, so their width is what keeps
// them from wrapping: 64 bits in each module and in the report the engine hands them on in.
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

// The report counts what one render did: a second render of the same session counts the same.
TEST (RunningCounters, RenderReportCountsWhatTheRenderDid)
{
    const auto audio = clickTrain (2.0);
    RenderSession session;
    const auto first = renderOffline (session, audio);
    EXPECT_EQ (first.onsets, 8); // a click every quarter second
    EXPECT_EQ (first.swellEvents, 8);
    EXPECT_EQ (first.shapeVoices, 8);

    const auto second = renderOffline (session, audio);
    EXPECT_EQ (second.onsets, first.onsets);
    EXPECT_EQ (second.swellEvents, first.swellEvents);
    EXPECT_EQ (second.shapeVoices, first.shapeVoices);
}
