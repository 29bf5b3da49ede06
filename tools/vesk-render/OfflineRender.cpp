#include "vesk-render/OfflineRender.h"

#include <cmath>

namespace
{
juce::int64 tailSamples (double tailSeconds, double sampleRate) { return std::llround (tailSeconds * sampleRate); }

bool setMatchingLayout (VeskAudioProcessor& processor, int channels)
{
    if (channels < 1 || channels > 2)
        return false;
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return processor.setBusesLayout (layout);
}

juce::int64 countClipped (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    juce::int64 clipped = 0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const float* samples = buffer.getReadPointer (ch, start);
        for (int i = 0; i < numSamples; ++i)
            clipped += std::abs (samples[i]) > 1.0f ? 1 : 0;
    }
    return clipped;
}
} // namespace

namespace OfflineRender
{
bool supportsSampleRate (double sampleRate) noexcept { return sampleRate >= lowestSampleRate && sampleRate <= highestSampleRate; }

int countSince (int before, int now) noexcept { return (int) ((juce::uint32) now - (juce::uint32) before); }

Report run (VeskAudioProcessor& processor, juce::AudioFormatReader& reader, juce::AudioFormatWriter* writer, const Settings& settings,
            const Progress& progress)
{
    Report report;
    report.sampleRate = reader.sampleRate;
    if (! supportsSampleRate (reader.sampleRate))
    {
        report.outcome = Outcome::unsupportedSampleRate;
        return report;
    }
    const int channels = (int) reader.numChannels;
    if (! setMatchingLayout (processor, channels) || (writer != nullptr && writer->getNumChannels() != channels))
    {
        report.outcome = Outcome::unsupportedLayout;
        return report;
    }

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (reader.sampleRate, settings.blockSize);
    processor.prepareToPlay (reader.sampleRate, settings.blockSize);
    if (settings.seed)
        processor.setRandomSeed (*settings.seed);

    report.latencySamples = processor.getLatencySamples();
    const juce::int64 inputLength = reader.lengthInSamples;
    // The processor runs over the look-ahead, the input and the tail; compensation drops the
    // look-ahead's worth of leading silence from what is written.
    const juce::int64 tail = tailSamples (processor.getTailLengthSeconds(), reader.sampleRate);
    const juce::int64 streamLength = report.latencySamples + inputLength + tail;
    const juce::int64 skipped = settings.compensateLatency ? report.latencySamples : 0;

    const auto& telemetry = processor.telemetry();
    const int onsetsBefore = telemetry.onsetCount.load();
    const auto swellEventsBefore = telemetry.swellEventsBuilt.load();
    const auto shapeVoicesBefore = telemetry.shapeVoicesStarted.load();
    const double startMs = juce::Time::getMillisecondCounterHiRes();

    juce::AudioBuffer<float> block (channels, settings.blockSize);
    juce::MidiBuffer midi;
    for (juce::int64 position = 0; position < streamLength;)
    {
        const int numSamples = (int) juce::jmin ((juce::int64) settings.blockSize, streamLength - position);
        block.setSize (channels, numSamples, false, false, true);
        block.clear();

        const int fromInput = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, inputLength - position);
        if (fromInput > 0 && ! reader.read (&block, 0, fromInput, position, true, true))
        {
            report.outcome = Outcome::readFailed;
            break;
        }

        midi.clear();
        if (settings.midi != nullptr)
            settings.midi->addBlockEvents (midi, position, numSamples);
        processor.processBlock (block, midi);
        if (settings.onsets != nullptr)
            settings.onsets->addBlock (telemetry.blockOnsets, position, reader.sampleRate); // the input starts at stream position 0

        const int firstKept = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, skipped - position);
        const int kept = numSamples - firstKept;
        if (kept > 0 && writer != nullptr)
        {
            report.clippedSamples += countClipped (block, firstKept, kept);
            if (! writer->writeFromAudioSampleBuffer (block, firstKept, kept))
            {
                report.outcome = Outcome::writeFailed;
                break;
            }
            report.samplesWritten += kept;
        }

        position += numSamples;
        if (progress && ! progress ((double) position / (double) streamLength))
        {
            report.outcome = Outcome::cancelled;
            break;
        }
    }

    processor.releaseResources();
    report.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) * 0.001;
    report.onsets = countSince (onsetsBefore, telemetry.onsetCount.load());
    report.swellEvents = (int) (telemetry.swellEventsBuilt.load() - swellEventsBefore);
    report.shapeVoices = (int) (telemetry.shapeVoicesStarted.load() - shapeVoicesBefore);
    return report;
}
} // namespace OfflineRender
