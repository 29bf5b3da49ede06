#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "dsp/DspMath.h"
#include "state/VeskStateKeys.h"

#include <limits>

namespace
{
constexpr int stackScratchSize = 8192;
constexpr float meterDecay = 0.96f;

/** A NaN or infinity from the host would stay in the detector's history, the band filters and the
    reverb for the rest of the session (and in the look-ahead ring for a while), so it enters as silence. */
void silenceNonFiniteSamples (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
    }
}
} // namespace

VeskAudioProcessor::VeskAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, VeskStateKeys::kApvts, createParameterLayout())
{
    reverseSwell.random.setSeedRandomly();
    volumeShape.random.setSeedRandomly();
    parameters.addParameterListener (ProcessorParameters::latencyMode.id, this);
    startTimer (latencyReportPollMs);
}

VeskAudioProcessor::~VeskAudioProcessor()
{
    stopTimer();
    parameters.removeParameterListener (ProcessorParameters::latencyMode.id, this);
}

juce::AudioProcessorEditor* VeskAudioProcessor::createEditor() { return new VeskAudioProcessorEditor (*this); }

bool VeskAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    return input == output && (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo());
}

juce::AudioProcessorParameter* VeskAudioProcessor::getBypassParameter() const
{
    return parameters.getParameter (ProcessorParameters::bypass.id);
}

void VeskAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    heldNotes.releaseAll();

    sampleRate = newSampleRate;
    report.preparedSampleRate.store (newSampleRate);
    const int longestLatency = juce::jmax (1, DspMath::nearest (1.5 * sampleRate));
    static_assert (std::size (ProcessorParameters::latencySeconds) == std::tuple_size_v<decltype (modeLatencies)>);
    for (int mode = 0; mode < (int) modeLatencies.size(); ++mode)
    {
        const int latency = DspMath::nearest (ProcessorParameters::latencySeconds[mode] * sampleRate);
        modeLatencies[(size_t) mode].store (latency > 0 ? juce::jmin (longestLatency, latency) : 1);
    }
    report.latencySamples.store (longestLatency);

    const int channels = getTotalNumOutputChannels();
    lookahead.prepare (channels, LookaheadBuffer::lengthFor (longestLatency));
    onsetDetector.prepare (sampleRate);
    volumeShape.prepare (sampleRate);
    volumeShape.reset();
    reverseSwell.prepare (sampleRate, channels < 2 ? 1 : 2);
    reverseSwell.reset();
    outputGainRamp.reset();
    publishEngineCounts();

    requestLatencyUpdate (LatencyReport::toHostNow);
}

void VeskAudioProcessor::publishEngineCounts() noexcept
{
    report.swellEventsBuilt.store (reverseSwell.eventsBuilt);
    report.shapeVoicesStarted.store (volumeShape.voicesStarted);
}

void VeskAudioProcessor::releaseResources()
{
    lookahead.clear();
    lookahead.writePos = 0;
    volumeShape.reset();
    reverseSwell.reset();
    outputGainRamp.reset();
}

void VeskAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID != ProcessorParameters::latencyMode.id)
        return;
    // Some hosts set parameters on the audio thread (JUCE's LV2 wrapper does, in run(), before the
    // block), where the host's listeners and their lock must not be called. JUCE can name the message
    // thread but not the audio thread, so every other thread, unless it is restoring a state, only
    // puts the new latency in force for the audio and leaves telling the host to the timer.
    const bool mayTellHost = juce::MessageManager::existsAndIsCurrentThread() || restoringThread.load() == juce::Thread::getCurrentThreadId();
    if (! mayTellHost)
    {
        requestLatencyUpdate (LatencyReport::byMessageThread);
        return;
    }
    requestLatencyUpdate (LatencyReport::toHostNow);
    updateHostDisplay();
}

void VeskAudioProcessor::timerCallback()
{
    if (! latencyReportOwed.exchange (false))
        return;
    requestLatencyUpdate (LatencyReport::toHostNow);
    updateHostDisplay();
}

void VeskAudioProcessor::requestLatencyUpdate (LatencyReport latencyReport)
{
    latencyUpdateRequested.store (true);
    // The thread that wins the running flag serves every request made until it lets go; the request
    // is checked again after letting go, so one made just before that is never left behind.
    while (latencyUpdateRequested.load() && ! latencyUpdateRunning.exchange (true))
    {
        while (latencyUpdateRequested.exchange (false))
            updateLatency (latencyReport);
        latencyUpdateRunning.store (false);
    }
}

void VeskAudioProcessor::updateLatency (LatencyReport latencyReport)
{
    const int latency = modeLatencies[(size_t) values.index<ProcessorParameters::latencyMode>()].load();
    if (latency > 0) // 0 before the first prepareToPlay: the latency stays as it is
        report.latencySamples.exchange (latency);
    // A request served here may have come from a thread that would have told the host at once; the
    // timer then tells it for both.
    if (latencyReport == LatencyReport::toHostNow)
        setLatencySamples (report.latencySamples.load());
    else
        latencyReportOwed.store (true);
}

int VeskAudioProcessor::blockLatency() const noexcept { return lookahead.heldLatency (report.latencySamples.load()); }

void VeskAudioProcessor::setRandomSeed (juce::int64 seed) noexcept
{
    volumeShape.random.setSeed (seed);
    reverseSwell.random.setSeed ((juce::int64) ((juce::uint64) seed + 1u)); // wraps at the largest seed instead of overflowing
}

void VeskAudioProcessor::takeParameters() noexcept
{
    if (const auto* published = curveState.takeNewest (CurveKind::swell))
        reverseSwell.applyPublishedTable (*published);
    if (const auto* published = curveState.takeNewest (CurveKind::shape))
        volumeShape.applyPublishedTable (*published);

    using namespace TriggerParameters;
    onsetDetector.updateSettings (values.value<threshold>(), values.value<sensitivity>(), values.value<minInterval>(), values.value<knee>(),
                                  values.value<loHz>(), values.value<hiHz>());

    const TriggerControls trigger { values.value<probability>(), values.value<mutation>(), values.value<dynamics>() };

    VolumeShapeSettings shape;
    shape.enabled = values.isOn<ShapeParameters::enable>();
    shape.templateChoice = values.value<ShapeParameters::templateChoice>();
    shape.lengthMs = values.value<ShapeParameters::length>();
    shape.intensity = values.value<ShapeParameters::intensity>();
    shape.mix = values.value<ShapeParameters::mix>();
    shape.loHz = values.value<ShapeParameters::loHz>();
    shape.hiHz = values.value<ShapeParameters::hiHz>();
    shape.trigger = trigger;
    volumeShape.updateSettings (shape);

    ReverseSwellSettings swell;
    swell.enabled = values.isOn<SwellParameters::enable>();
    swell.templateChoice = values.value<SwellParameters::templateChoice>();
    swell.mode = values.value<SwellParameters::mode>();
    swell.lengthMs = values.value<SwellParameters::length>();
    swell.reverb = values.value<SwellParameters::reverb>();
    swell.mix = values.value<SwellParameters::mix>();
    swell.colour = values.value<SwellParameters::colour>();
    swell.direction = values.value<SwellParameters::direction>();
    swell.pitch = values.value<SwellParameters::pitch>();
    swell.harmony = values.value<SwellParameters::harmony>();
    swell.loHz = values.value<SwellParameters::loHz>();
    swell.hiHz = values.value<SwellParameters::hiHz>();
    swell.trigger = trigger;
    reverseSwell.updateSettings (swell, heldNotes.notes());
}

void VeskAudioProcessor::updateMeter (std::atomic<float>& meter, float peak) noexcept
{
    const float old = meter.load();
    meter.exchange (old < peak ? peak : old * meterDecay);
}

void VeskAudioProcessor::renderRange (juce::AudioBuffer<float>& buffer, int numChannels, int start, int end, int latency) noexcept
{
    // The gain envelope goes through a scratch on the stack, so a long range goes in pieces of its
    // size: the modules sound the same wherever a range is cut.
    float gainScratch[stackScratchSize];
    for (int from = start; from < end; from += stackScratchSize)
    {
        const int count = juce::jmin (stackScratchSize, end - from);
        lookahead.swapRange (buffer, numChannels, from, count, latency);
        reverseSwell.mixEvents (buffer, from, count);
        volumeShape.render (buffer, from, count, gainScratch);
    }
}

void VeskAudioProcessor::detectAndRender (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numChannels, int numSamples,
                                          int latency) noexcept
{
    const bool swellOn = values.isOn<SwellParameters::enable>();
    const bool shapeOn = values.isOn<ShapeParameters::enable>();
    const float channelScale = 1.0f / static_cast<float> (juce::jmax (1, numChannels));

    // Each hit starts its voice and events at the sample that confirms it, with everything before
    // that sample rendered and the MIDI up to it taken, as if a block began there: what a hit does
    // then depends only on where it lies, never on where the host's blocks begin.
    int rendered = 0;
    int midiTaken = std::numeric_limits<int>::min();

    // The detector hears the channel mean, mixed a piece of the block at a time (before the piece is
    // rendered, which replaces it with the delayed signal).
    constexpr int pieceLength = 512;
    float mono[pieceLength];
    for (int pieceStart = 0; pieceStart < numSamples; pieceStart += pieceLength)
    {
        const int length = juce::jmin (pieceLength, numSamples - pieceStart);
        if (numChannels > 0)
        {
            juce::FloatVectorOperations::copy (mono, buffer.getReadPointer (0, pieceStart), length);
            for (int ch = 1; ch < numChannels; ++ch)
                juce::FloatVectorOperations::add (mono, buffer.getReadPointer (ch, pieceStart), length);
            juce::FloatVectorOperations::multiply (mono, channelScale, length);
        }
        else
        {
            juce::FloatVectorOperations::clear (mono, length);
        }

        for (int pushed = 0; pushed < length;)
        {
            const int onsetAt = onsetDetector.pushUntilOnset (mono + pushed, length - pushed);
            if (onsetAt < 0)
                break;
            pushed += onsetAt + 1;

            const int confirmedAt = pieceStart + pushed - 1;
            renderRange (buffer, numChannels, rendered, confirmedAt, latency);
            rendered = confirmedAt;
            heldNotes.scan (midi, midiTaken, confirmedAt + 1);
            midiTaken = confirmedAt + 1;
            reverseSwell.takeHeldNotes (heldNotes.notes());

            ++report.onsetCount;
            const auto& onset = onsetDetector.record();
            const int offset = -onset.peakOffset; // the peak, relative to the confirming sample
            const auto voicesBefore = volumeShape.voicesStarted;
            const auto eventsBefore = reverseSwell.eventsBuilt;
            volumeShape.trigger (offset, latency, onset);
            reverseSwell.trigger (offset, latency, lookahead, onset);
            report.blockOnsets.add ({ confirmedAt + offset, onset, reverseSwell.eventsBuilt != eventsBefore, volumeShape.voicesStarted != voicesBefore });
            if (swellOn)
                ++report.swellOnsetCount;
            if (shapeOn)
                ++report.shapeOnsetCount;
        }
    }

    renderRange (buffer, numChannels, rendered, numSamples, latency);
    heldNotes.scan (midi, midiTaken, std::numeric_limits<int>::max());
}

void VeskAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    report.blockOnsets.clear();
    silenceNonFiniteSamples (buffer, numChannels, numSamples);

    if (values.isOn<ProcessorParameters::bypass>())
    {
        heldNotes.scan (midi);
        lookahead.swapBlock (buffer, numChannels, numSamples, blockLatency());
        return;
    }

    takeParameters();

    float inputPeak = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
        inputPeak = juce::jmax (inputPeak, buffer.getMagnitude (ch, 0, numSamples));
    updateMeter (report.inputLevel, inputPeak);

    reverseSwell.startBlock (numSamples);
    volumeShape.startBlock (numSamples);
    detectAndRender (buffer, midi, numChannels, numSamples, blockLatency());
    publishEngineCounts();

    float outputPeak = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
        outputPeak = juce::jmax (outputPeak, buffer.getMagnitude (ch, 0, numSamples));
    updateMeter (report.outputLevel, outputPeak);

    outputGainRamp.setTarget (DspMath::decibelsToGain (values.value<ProcessorParameters::outputGain>()));
    const auto gain = outputGainRamp.advance (numSamples);
    buffer.applyGainRamp (0, numSamples, gain.start, gain.end); // a steady gain of 1 leaves the block untouched
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new VeskAudioProcessor(); }
