// The render loop itself, driven in-process.
#include "tools/RenderTestSupport.h"
#include "vesk-render/OfflineRender.h"

#include <gtest/gtest.h>

namespace
{
juce::AudioBuffer<float> silence (int channels, int length)
{
    juce::AudioBuffer<float> audio (channels, length);
    audio.clear();
    return audio;
}
} // namespace

// A rate out of range stops the render before the engine is made and prepared: the buffers it sizes by
// the rate are never made.
TEST (OfflineRender, RendersOnlyTheSampleRatesInItsRange)
{
    struct Case
    {
        double sampleRate;
        OfflineRender::Outcome outcome;
    };
    const Case cases[] = {
        { 7999.0, OfflineRender::Outcome::unsupportedSampleRate },
        { OfflineRender::lowestSampleRate, OfflineRender::Outcome::completed },
        { OfflineRender::highestSampleRate, OfflineRender::Outcome::completed },
        { 384001.0, OfflineRender::Outcome::unsupportedSampleRate },
    };
    juce::WavAudioFormat wav;
    for (const auto& c : cases)
    {
        juce::MemoryBlock input;
        const auto reader = RenderTestSupport::wavReaderOf (silence (1, 480), c.sampleRate, 16, input);
        ASSERT_NE (reader, nullptr) << c.sampleRate;
        juce::MemoryBlock output;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (output, false), c.sampleRate, 1, 16, {}, 0));

        RenderSession session;
        const auto report = OfflineRender::run (session, *reader, writer.get(), OfflineRender::Settings {});
        EXPECT_EQ (report.outcome, c.outcome) << c.sampleRate;
        const bool rendered = c.outcome == OfflineRender::Outcome::completed;
        EXPECT_EQ (report.latencySamples > 0, rendered) << c.sampleRate;
        EXPECT_EQ (report.samplesWritten > 0, rendered) << c.sampleRate;
    }
}

// A key is heard sample for sample with the input, so one at another rate would put the hits elsewhere.
TEST (OfflineRender, RendersAKeyOnlyAtTheInputsRate)
{
    juce::MemoryBlock inputBytes, keyBytes;
    const auto input = RenderTestSupport::wavReaderOf (silence (2, 4800), 48000.0, 16, inputBytes);
    ASSERT_NE (input, nullptr);
    for (const double keyRate : { 44100.0, 48000.0 })
    {
        const auto key = RenderTestSupport::wavReaderOf (silence (1, 4800), keyRate, 16, keyBytes);
        ASSERT_NE (key, nullptr) << keyRate;
        OfflineRender::Settings settings;
        settings.key = key.get();
        RenderSession session;
        const auto report = OfflineRender::run (session, *input, nullptr, settings);
        EXPECT_EQ (report.outcome, keyRate == 48000.0 ? OfflineRender::Outcome::completed : OfflineRender::Outcome::keySampleRateDiffers)
            << keyRate;
    }
}
