#include "dsp/VeskEngine.h"

#include "dsp/DspMath.h"
#include "dsp/ProcessorParameters.h"

#include <limits>

namespace
{
constexpr int stackScratchSize = 8192;
constexpr float meterDecay = 0.96f;

/** A NaN or infinity from the host would stay in the detector's history, the band filters and the
    reverb for the rest of the session (and in the look-ahead ring for a while), so it enters as silence. */
void silenceNonFiniteSamples (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
    }
}

void meanOfChannels (const juce::AudioBuffer<float>& buffer, int start, int length, float* mono) noexcept
{
    const int channels = buffer.getNumChannels();
    if (channels == 0)
    {
        juce::FloatVectorOperations::clear (mono, length);
        return;
    }
    juce::FloatVectorOperations::copy (mono, buffer.getReadPointer (0, start), length);
    for (int ch = 1; ch < channels; ++ch)
        juce::FloatVectorOperations::add (mono, buffer.getReadPointer (ch, start), length);
    juce::FloatVectorOperations::multiply (mono, 1.0f / static_cast<float> (channels), length);
}

float peakOf (const juce::AudioBuffer<float>& buffer) noexcept
{
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
    return peak;
}

/** The key's peak over the block's samples, passing over the non-finite ones: the key is read as
    the host gives it, never scrubbed in place. */
float finitePeakOf (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* samples = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
            if (std::isfinite (samples[i]))
                peak = juce::jmax (peak, std::abs (samples[i]));
    }
    return peak;
}

/** Whether the block comes with a key that covers it: a host may offer no key bus, disable it or
    hand over fewer samples than the block has. */
bool keyCovers (const VeskEngine::Block& block) noexcept
{
    return block.key != nullptr && block.key->getNumChannels() > 0 && block.key->getNumSamples() >= block.audio.getNumSamples();
}

void updateMeter (std::atomic<float>& meter, float peak) noexcept
{
    const float old = meter.load();
    meter.exchange (old < peak ? peak : old * meterDecay);
}
} // namespace

int VeskEngine::longestLookahead (double sampleRate) noexcept
{
    return juce::jmax (1, DspMath::nearest (ProcessorParameters::latencySeconds[ProcessorParameters::latencyMode.lastIndex()] * sampleRate));
}

int VeskEngine::lookaheadFor (int latencyMode, double sampleRate) noexcept
{
    const int latency = DspMath::nearest (ProcessorParameters::latencySeconds[latencyMode] * sampleRate);
    return latency > 0 ? juce::jmin (longestLookahead (sampleRate), latency) : 1;
}

void VeskEngine::prepare (double sampleRate, int channels)
{
    heldNotes.releaseAll();

    report.preparedSampleRate.store (sampleRate);
    const int longestLatency = longestLookahead (sampleRate);
    report.latencySamples.store (longestLatency);

    lookahead.prepare (channels, LookaheadBuffer::lengthFor (longestLatency));
    onsetDetector.prepare (sampleRate);
    volumeShape.prepare (sampleRate);
    volumeShape.reset();
    reverseSwell.prepare (sampleRate, channels < 2 ? 1 : 2);
    reverseSwell.reset();
    outputGainRamp.reset();
    publishEngineCounts();
}

void VeskEngine::reset() noexcept
{
    lookahead.reset();
    volumeShape.reset();
    reverseSwell.reset();
    outputGainRamp.reset();
}

void VeskEngine::setSeed (juce::int64 seed) noexcept
{
    volumeShape.setSeed (seed);
    reverseSwell.setSeed ((juce::int64) ((juce::uint64) seed + 1u)); // wraps at the largest seed instead of overflowing
}

void VeskEngine::applyPublishedTable (CurveKind kind, const CurveTableHandover::Published& published) noexcept
{
    if (kind == CurveKind::swell)
        reverseSwell.applyPublishedTable (published);
    else
        volumeShape.applyPublishedTable (published);
}

void VeskEngine::publishEngineCounts() noexcept
{
    report.swellEventsBuilt.store (reverseSwell.eventsBuilt());
    report.shapeVoicesStarted.store (volumeShape.voicesStarted());
}

void VeskEngine::takeParameters (const ParameterSnapshot& parameters) noexcept
{
    using namespace TriggerParameters;
    onsetDetector.updateSettings (parameters.value<threshold>(), parameters.value<sensitivity>(), parameters.value<minInterval>(),
                                  parameters.value<knee>(), parameters.value<loHz>(), parameters.value<hiHz>());
    volumeShape.updateSettings (parameters);
    reverseSwell.updateSettings (parameters, heldNotes.notes());
}

void VeskEngine::renderRange (juce::AudioBuffer<float>& audio, int start, int end, int latency) noexcept
{
    // The gain envelope goes through a scratch on the stack, so a long range goes in pieces of its
    // size: the modules sound the same wherever a range is cut.
    float gainScratch[stackScratchSize];
    for (int from = start; from < end; from += stackScratchSize)
    {
        const int count = juce::jmin (stackScratchSize, end - from);
        lookahead.swapRange (audio, audio.getNumChannels(), from, count, latency);
        reverseSwell.mixEvents (audio, from, count);
        volumeShape.render (audio, from, count, gainScratch);
    }
}

void VeskEngine::mixDetectorInput (const Block& block, bool fromKey, int start, int length, float* mono) noexcept
{
    if (! fromKey)
        meanOfChannels (block.audio, start, length, mono);
    else if (keyCovers (block))
        meanOfChannels (*block.key, start, length, mono);
    else
        juce::FloatVectorOperations::clear (mono, length);
}

void VeskEngine::fireHit (const Block& block, int confirmedAt, const OnsetRecord& onset, int latency, bool swellOn, bool shapeOn,
                          Cursor& cursor) noexcept
{
    renderRange (block.audio, cursor.rendered, confirmedAt, latency);
    cursor.rendered = confirmedAt;
    heldNotes.scan (block.midi, cursor.midiTaken, confirmedAt + 1);
    cursor.midiTaken = confirmedAt + 1;
    reverseSwell.takeHeldNotes (heldNotes.notes());

    ++report.onsetCount;
    const int offset = -onset.peakOffset; // the peak, relative to the confirming sample
    const auto voicesBefore = volumeShape.voicesStarted();
    const auto eventsBefore = reverseSwell.eventsBuilt();
    volumeShape.trigger (offset, latency, onset);
    reverseSwell.trigger (offset, latency, lookahead, onset);
    report.blockOnsets.add ({ confirmedAt + offset, onset, reverseSwell.eventsBuilt() != eventsBefore, volumeShape.voicesStarted() != voicesBefore });
    if (swellOn)
        ++report.swellOnsetCount;
    if (shapeOn)
        ++report.shapeOnsetCount;
}

void VeskEngine::fireMidiHits (const Block& block, int latency, bool swellOn, bool shapeOn, Cursor& cursor) noexcept
{
    const int numSamples = block.audio.getNumSamples();
    const juce::int64 blockStartAge = samplesSinceMidiHit;
    int lastHit = -1;
    for (const auto metadata : block.midi)
    {
        if (metadata.samplePosition < 0 || metadata.samplePosition >= numSamples)
            continue;
        // Read raw, as the held notes are: a malformed or SysEx message is no note-on.
        if (metadata.numBytes < 3 || (metadata.data[0] & 0xf0) != 0x90 || metadata.data[1] >= 128 || metadata.data[2] == 0)
            continue;
        const int at = metadata.samplePosition;
        const juce::int64 age = lastHit < 0 ? blockStartAge + at : at - lastHit;
        if (age < onsetDetector.getMinIntervalSamples())
            continue;
        // The note-on is the hit's peak and confirms it at once; its velocity is the hit's loudness.
        OnsetRecord onset;
        onset.loudness = static_cast<float> (metadata.data[2]) / 127.0f;
        fireHit (block, at, onset, latency, swellOn, shapeOn, cursor);
        lastHit = at;
    }
    samplesSinceMidiHit = lastHit < 0 ? juce::jmin<juce::int64> (blockStartAge + numSamples, std::numeric_limits<int>::max())
                                      : numSamples - lastHit;
}

void VeskEngine::detectAndRender (const Block& block, const ParameterSnapshot& parameters, int latency) noexcept
{
    auto& audio = block.audio;
    const int numSamples = audio.getNumSamples();
    const bool swellOn = parameters.isOn<SwellParameters::enable>();
    const bool shapeOn = parameters.isOn<ShapeParameters::enable>();
    const int source = parameters.index<TriggerParameters::source>();

    // Each hit starts its voice and events at the sample that confirms it, with everything before
    // that sample rendered and the MIDI up to it taken, as if a block began there: what a hit does
    // then depends only on where it lies, never on where the host's blocks begin.
    Cursor cursor { 0, std::numeric_limits<int>::min() };

    // The detector hears the mean of the channels the hits come from, mixed a piece of the block at a
    // time (before the piece is rendered, which replaces the input with the delayed signal). With MIDI
    // notes it keeps listening to the input, so that it is ready when switched back, but fires nothing.
    constexpr int pieceLength = 512;
    float mono[pieceLength];
    for (int pieceStart = 0; pieceStart < numSamples; pieceStart += pieceLength)
    {
        const int length = juce::jmin (pieceLength, numSamples - pieceStart);
        mixDetectorInput (block, source == TriggerParameters::sourceKey, pieceStart, length, mono);

        for (int pushed = 0; pushed < length;)
        {
            const int onsetAt = onsetDetector.pushUntilOnset (mono + pushed, length - pushed);
            if (onsetAt < 0)
                break;
            pushed += onsetAt + 1;
            if (source != TriggerParameters::sourceMidi)
                fireHit (block, pieceStart + pushed - 1, onsetDetector.record(), latency, swellOn, shapeOn, cursor);
        }
    }
    if (source == TriggerParameters::sourceMidi)
        fireMidiHits (block, latency, swellOn, shapeOn, cursor);
    else
        samplesSinceMidiHit = juce::jmin<juce::int64> (samplesSinceMidiHit + numSamples, std::numeric_limits<int>::max());

    renderRange (audio, cursor.rendered, numSamples, latency);
    heldNotes.scan (block.midi, cursor.midiTaken, std::numeric_limits<int>::max());
}

void VeskEngine::beginBlock (const Block& block) noexcept
{
    report.blockOnsets.clear();
    report.blocksProcessed.fetch_add (1, std::memory_order_relaxed);
    silenceNonFiniteSamples (block.audio);
}

void VeskEngine::processBypassed (const Block& block) noexcept
{
    beginBlock (block);
    heldNotes.scan (block.midi);
    lookahead.swapBlock (block.audio, block.audio.getNumChannels(), block.audio.getNumSamples(), blockLatency());
}

void VeskEngine::followTempo (double hostBpm, float ownTempo) noexcept
{
    // A host may give the tempo only now and then (JUCE's LV2 wrapper passes it on only in blocks that
    // carry a position message): the last tempo it gave holds until it gives another.
    if (NoteValues::isUsableTempo (hostBpm))
        heldHostBpm = hostBpm;
    const bool fromHost = heldHostBpm > 0.0;
    report.tempoFromHost.store (fromHost);
    report.tempoBpm.store (fromHost ? heldHostBpm : (double) ProcessorParameters::ownTempo.clamp (ownTempo));
}

ParameterSnapshot VeskEngine::withSyncedLengths (const ParameterSnapshot& parameters) const noexcept
{
    // A synced length stands in for the length in milliseconds; the module then keeps it in its range
    // (and a riser within the look-ahead) as it keeps a length in milliseconds.
    auto synced = parameters;
    const double bpm = report.tempoBpm.load();
    if (const int noteValue = parameters.index<SwellParameters::sync>(); noteValue != NoteValues::off)
        synced.set<SwellParameters::length> ((float) NoteValues::milliseconds (noteValue, bpm));
    if (const int noteValue = parameters.index<ShapeParameters::sync>(); noteValue != NoteValues::off)
        synced.set<ShapeParameters::length> ((float) NoteValues::milliseconds (noteValue, bpm));
    return synced;
}

void VeskEngine::process (const Block& block, const ParameterSnapshot& hostParameters) noexcept
{
    beginBlock (block);
    followTempo (block.hostBpm, hostParameters.value<ProcessorParameters::ownTempo>());
    const auto parameters = withSyncedLengths (hostParameters);
    takeParameters (parameters);
    updateMeter (report.inputLevel, peakOf (block.audio));
    const bool keyArrived = keyCovers (block);
    report.keyArrived.store (keyArrived);
    updateMeter (report.keyLevel, keyArrived ? finitePeakOf (*block.key, block.audio.getNumSamples()) : 0.0f);

    const int numSamples = block.audio.getNumSamples();
    reverseSwell.startBlock (numSamples);
    volumeShape.startBlock (numSamples);
    detectAndRender (block, parameters, blockLatency());
    publishEngineCounts();

    updateMeter (report.outputLevel, peakOf (block.audio));

    outputGainRamp.setTarget (DspMath::decibelsToGain (parameters.value<ProcessorParameters::outputGain>()));
    const auto gain = outputGainRamp.advance (numSamples);
    block.audio.applyGainRamp (0, numSamples, gain.start, gain.end); // a steady gain of 1 leaves the block untouched
}
