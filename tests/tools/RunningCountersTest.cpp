// Counters that run for the whole session: a stage machine runs for weeks, and the densest hits at
// 192 kHz take a 32-bit count past its range within days. The module counters are 64-bit; the
// processor's atomic onset counters wrap (defined for atomics) and their readers count across the wrap.
#include "support/ProcessorHarness.h"
#include "vesk-render/OfflineRender.h"
#include "support/ProcessorInspector.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr double rate = 48000.0;
constexpr int intMax = std::numeric_limits<int>::max();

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
} // namespace

TEST (RunningCounters, ModuleCountsRunPastTheIntRange)
{
    ProcessorHarness h;
    h.prepare();
    ProcessorInspector::reverseSwell (h.processor).eventsBuilt = intMax;
    ProcessorInspector::volumeShape (h.processor).voicesStarted = intMax;
    const auto audio = clickTrain (1.0);
    h.render ({ std::vector<float> (audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples()) });

    EXPECT_GT (h.processor.telemetry().swellEventsBuilt.load(), (std::int64_t) intMax);
    EXPECT_GT (h.processor.telemetry().shapeVoicesStarted.load(), (std::int64_t) intMax);
}

// The renderer's report is the same whether the counters start at zero or just below the wrap.
TEST (RunningCounters, RenderReportCountsAcrossTheWrap)
{
    const auto audio = clickTrain (2.0);
    VeskAudioProcessor fresh;
    const auto expected = renderOffline (fresh, audio);
    ASSERT_GT (expected.onsets, 3);
    ASSERT_GT (expected.swellEvents, 3);
    ASSERT_GT (expected.shapeVoices, 3);

    VeskAudioProcessor longRunning;
    ProcessorInspector::telemetry (longRunning).onsetCount = intMax - 1;
    ProcessorInspector::reverseSwell (longRunning).eventsBuilt = intMax - 1;
    ProcessorInspector::volumeShape (longRunning).voicesStarted = intMax - 1;
    const auto report = renderOffline (longRunning, audio);
    EXPECT_EQ (report.onsets, expected.onsets);
    EXPECT_EQ (report.swellEvents, expected.swellEvents);
    EXPECT_EQ (report.shapeVoices, expected.shapeVoices);
    EXPECT_LT (longRunning.telemetry().onsetCount.load(), 0); // it did wrap
}
