/*
 * Runs one offline render. It checks the rate and channel layout, then prepares an engine with the
 * look-ahead the session's latencyMode asks for. It then loops over blocks that cover the input,
 * the look-ahead length and the tail. Each block gets its input samples, MIDI events, key samples
 * and a tempo, and goes through session.play. The kept part is then counted for clipping and
 * written. A failure or a false return from progress breaks the loop, and the report keeps what
 * was reached along with the telemetry counts.
 */
#include "vesk-render/OfflineRender.h"

#include "dsp/VeskEngine.h"
#include "vesk-render/KeyBlocks.h"

#include <cmath>
#include <memory>

namespace
{
juce::int64 tailSamples (double tailSeconds, double sampleRate) { return std::llround (tailSeconds * sampleRate); }

// Counts per channel, so a stereo sample that is over full scale on both sides counts twice.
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

/** The host's tempo for the block that starts at `position`: 0 when there is none to give. */
double tempoOfBlock (const OfflineRender::Settings& settings, juce::int64 position)
{
    if (settings.bpm)
        return *settings.bpm;
    return settings.midi != nullptr ? settings.midi->tempoAt (position) : 0.0;
}
} // namespace

namespace OfflineRender
{
bool supportsSampleRate (double sampleRate) noexcept { return sampleRate >= lowestSampleRate && sampleRate <= highestSampleRate; }

Report run (RenderSession& session, juce::AudioFormatReader& reader, juce::AudioFormatWriter* writer, const Settings& settings,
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
    // Only mono or stereo is rendered, and the block handed to the writer has the reader's channel
    // count, so a writer with another count is refused up front.
    if (channels < 1 || channels > 2 || (writer != nullptr && writer->getNumChannels() != channels))
    {
        report.outcome = Outcome::unsupportedLayout;
        return report;
    }
    // The key is read at the input's sample positions, so its rate must match exactly.
    if (settings.key != nullptr && settings.key->sampleRate != reader.sampleRate)
    {
        report.outcome = Outcome::keySampleRateDiffers;
        return report;
    }

    // As a host plays the plug-in: prepared for the rate, the latency its "latencyMode" reports.
    const auto engine = std::make_unique<VeskEngine>();
    engine->prepare (reader.sampleRate, channels);
    const auto latencyMode = session.parameters.snapshot().index<ProcessorParameters::latencyMode>();
    // Order: prepare for the rate, then set the look-ahead, then reseed, all before the first
    // block.
    engine->setLatency (VeskEngine::lookaheadFor (latencyMode, reader.sampleRate));
    if (settings.seed)
        engine->setSeed (*settings.seed);

    report.latencySamples = engine->telemetry().latencySamples.load();
    const juce::int64 inputLength = reader.lengthInSamples;
    // The engine runs over the look-ahead, the input and the tail; compensation drops the
    // look-ahead's worth of leading silence from what is written.
    const juce::int64 tail = tailSamples (VeskEngine::tailSeconds, reader.sampleRate);
    // With 480 latency samples, a 48000-sample input and a 96000-sample tail, the engine runs
    // 144480 samples; when compensated, 480 are dropped and 144000 are written.
    const juce::int64 streamLength = report.latencySamples + inputLength + tail;
    const juce::int64 skipped = settings.compensateLatency ? report.latencySamples : 0;

    const auto& telemetry = engine->telemetry();
    const double startMs = juce::Time::getMillisecondCounterHiRes();

    juce::AudioBuffer<float> block (channels, settings.blockSize);
    juce::MidiBuffer midi;
    std::optional<KeyBlocks> key;
    if (settings.key != nullptr)
        key.emplace (*settings.key, inputLength, settings.blockSize);
    for (juce::int64 position = 0; position < streamLength;)
    {
        // The last block may be shorter; setSize with avoidReallocating keeps the storage, and
        // clear() leaves silence wherever nothing is read.
        const int numSamples = (int) juce::jmin ((juce::int64) settings.blockSize, streamLength - position);
        block.setSize (channels, numSamples, false, false, true);
        block.clear();

        // The input fills the stream from position 0, so past inputLength (the tail and the extra
        // look-ahead length) fromInput is 0 and the block stays silent.
        const int fromInput = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, inputLength - position);
        if (fromInput > 0 && ! reader.read (&block, 0, fromInput, position, true, true))
        {
            report.outcome = Outcome::readFailed;
            break;
        }

        midi.clear();
        if (settings.midi != nullptr)
            settings.midi->addBlockEvents (midi, position, numSamples);
        if (key && ! key->read (position, numSamples))
        {
            report.outcome = Outcome::keyReadFailed;
            break;
        }
        session.play (*engine, block, midi, key ? &key->block() : nullptr, tempoOfBlock (settings, position));
        const double followedBpm = telemetry.tempoBpm.load();
        // The first block starts the range at its own tempo; a union with the default 0..0 range
        // would pull the minimum down to 0.
        report.tempoBpm = position == 0 ? juce::Range<double>::emptyRange (followedBpm) : report.tempoBpm.getUnionWith (followedBpm);
        if (settings.onsets != nullptr)
            settings.onsets->addBlock (telemetry.blockOnsets, position, reader.sampleRate); // the input starts at stream position 0

        // Samples before `skipped` are dropped: with 480 skipped and 512-sample blocks, the first
        // block keeps 32 samples from offset 480, and later blocks keep all of theirs.
        const int firstKept = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, skipped - position);
        const int kept = numSamples - firstKept;
        // With no writer, nothing is counted or written, so clippedSamples and samplesWritten stay
        // 0.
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
        // The fraction covers the whole stream, tail included, so it reaches 1.0 only after the
        // last block.
        if (progress && ! progress ((double) position / (double) streamLength))
        {
            report.outcome = Outcome::cancelled;
            break;
        }
    }

    // This is also filled after an early break and then covers only the blocks that ran.
    report.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) * 0.001;
    report.onsets = telemetry.onsetCount.load();
    report.swellEvents = (int) telemetry.swellEventsBuilt.load();
    report.shapeVoices = (int) telemetry.shapeVoicesStarted.load();
    return report;
}
} // namespace OfflineRender
