// The render loop itself, driven in-process.
#include "vesk-render/OfflineRender.h"

#include <gtest/gtest.h>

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
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::MemoryOutputStream (input, false), c.sampleRate, 1, 16, {}, 0));
            ASSERT_NE (writer, nullptr) << c.sampleRate;
            juce::AudioBuffer<float> silence (1, 480);
            silence.clear();
            writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
        }
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (input, false), true));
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
