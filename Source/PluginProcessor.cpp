#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "dsp/DspMath.h"
#include "params/ParameterIDs.h"
#include "state/VeskStateKeys.h"

namespace
{
constexpr int stackScratchSize = 8192;
constexpr float meterDecay = 0.96f;

juce::NormalisableRange<float> range (float start, float end, float interval, float skew)
{
    return { start, end, interval, skew };
}

std::unique_ptr<juce::AudioParameterFloat> floatParameter (const char* id, const char* name, juce::NormalisableRange<float> r, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, r, defaultValue);
}

std::unique_ptr<juce::AudioParameterBool> boolParameter (const char* id, const char* name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue);
}

std::unique_ptr<juce::AudioParameterChoice> choiceParameter (const char* id, const char* name, const juce::StringArray& choices, int defaultIndex,
                                                             bool automatable = true)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex,
                                                         juce::AudioParameterChoiceAttributes().withAutomatable (automatable));
}

/** The look-ahead of "Low", "Medium" and "High". */
constexpr double latencyModeSeconds[] = { 0.25, 0.6, 1.5 };

/** Modes 0 and 1 are the short look-aheads; any other value means the longest. */
int latencyModeIndex (int mode) noexcept { return mode == 0 || mode == 1 ? mode : 2; }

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
    parameters.addParameterListener (ParameterIDs::latencyMode, this);
}

VeskAudioProcessor::~VeskAudioProcessor()
{
    parameters.removeParameterListener (ParameterIDs::latencyMode, this);
}

juce::AudioProcessorValueTreeState::ParameterLayout VeskAudioProcessor::createParameterLayout()
{
    using namespace ParameterIDs;
    const juce::StringArray swellShapes { "Bloom", "Sigh", "Ghost", "Spear", "Wave", "Pulse" };
    const juce::StringArray volumeShapes { "Duck", "Pump", "Fade In", "Fade Out", "Sine", "Sawtooth", "Reverse Saw" };
    const juce::StringArray harmonies { "Unison", "Octave", "Octave Down", "Fifth", "Power", "Major", "Minor", "Octave Stack", "Played (MIDI)" };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter (threshold, "Threshold", range (-60.0f, 0.0f, 0.1f, 1.0f), -24.0f),
                floatParameter (sensitivity, "Sensitivity", range (0.0f, 1.0f, 0.001f, 1.0f), 0.5f),
                floatParameter (minInterval, "Min Interval", range (1.0f, 500.0f, 0.1f, 0.4f), 100.0f),
                floatParameter (knee, "Knee", range (0.0f, 1.0f, 0.001f, 1.0f), 0.0f),
                floatParameter (loHz, "Low Freq", range (20.0f, 20000.0f, 1.0f, 0.25f), 20.0f),
                floatParameter (hiHz, "High Freq", range (20.0f, 20000.0f, 1.0f, 0.25f), 20000.0f),
                floatParameter (probability, "Probability", range (0.0f, 1.0f, 0.001f, 1.0f), 1.0f),
                floatParameter (mutation, "Mutation", range (0.0f, 1.0f, 0.001f, 1.0f), 0.0f),
                floatParameter (dynamics, "Dynamics", range (0.0f, 1.0f, 0.001f, 1.0f), 0.0f),
                boolParameter (rsEnable, "RS Enable", true),
                choiceParameter (rsPreset, "RS Shape", swellShapes, 0),
                choiceParameter (rsMode, "RS Mode", { "Reverb", "Spectral" }, 0),
                floatParameter (rsLength, "RS Length", range (100.0f, 1400.0f, 1.0f, 0.4f), 500.0f),
                floatParameter (rsReverb, "RS Reverb", range (0.0f, 1.0f, 0.001f, 1.0f), 0.4f),
                floatParameter (rsMix, "RS Mix", range (0.0f, 1.0f, 0.001f, 1.0f), 0.5f),
                floatParameter (rsColor, "RS Color", range (0.0f, 1.0f, 0.001f, 1.0f), 0.0f),
                choiceParameter (rsDirection, "RS Direction", { "Before", "After", "Both" }, 0),
                floatParameter (rsPitch, "RS Pitch", range (-24.0f, 24.0f, 0.1f, 1.0f), 0.0f),
                choiceParameter (rsHarmony, "RS Harmony", harmonies, 0),
                floatParameter (rsLoHz, "RS Target Low", range (20.0f, 20000.0f, 1.0f, 0.25f), 20.0f),
                floatParameter (rsHiHz, "RS Target High", range (20.0f, 20000.0f, 1.0f, 0.25f), 20000.0f),
                boolParameter (vsEnable, "VS Enable", true),
                choiceParameter (vsPreset, "VS Shape", volumeShapes, 0),
                floatParameter (vsLength, "VS Length", range (50.0f, 2000.0f, 1.0f, 0.4f), 200.0f),
                floatParameter (vsIntensity, "VS Intensity", range (0.0f, 1.0f, 0.001f, 1.0f), 1.0f),
                floatParameter (vsMix, "VS Mix", range (0.0f, 1.0f, 0.001f, 1.0f), 1.0f),
                floatParameter (vsLoHz, "VS Target Low", range (20.0f, 20000.0f, 1.0f, 0.25f), 20.0f),
                floatParameter (vsHiHz, "VS Target High", range (20.0f, 20000.0f, 1.0f, 0.25f), 20000.0f),
                floatParameter (outputGain, "Output Gain", range (-24.0f, 24.0f, 0.1f, 1.0f), 0.0f),
                boolParameter (bypass, "Bypass", false),
                choiceParameter (latencyMode, "Latency", { "Low (250 ms)", "Medium (600 ms)", "High (1.5 s)" }, 2, false));
    return layout;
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
    return parameters.getParameter (ParameterIDs::bypass);
}

void VeskAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    heldNotes.fill (false);
    if (samplesPerBlock > stackScratchSize)
        longBlockScratch.resize ((size_t) samplesPerBlock);

    sampleRate = newSampleRate;
    preparedSampleRate.store (newSampleRate);
    maxLatencySamples = juce::jmax (1, DspMath::nearest (1.5 * sampleRate));
    static_assert (std::size (latencyModeSeconds) == std::tuple_size_v<decltype (modeLatencies)>);
    for (int mode = 0; mode < (int) modeLatencies.size(); ++mode)
    {
        const int latency = DspMath::nearest (latencyModeSeconds[mode] * sampleRate);
        modeLatencies[(size_t) mode].store (latency > 0 ? juce::jmin (maxLatencySamples, latency) : 1);
    }
    latencySamples.store (maxLatencySamples);

    const int channels = getTotalNumOutputChannels();
    lookahead.prepare (channels, maxLatencySamples + 8192);
    onsetDetector.prepare (sampleRate);
    volumeShape.prepare (sampleRate);
    volumeShape.reset();
    reverseSwell.prepare (sampleRate, channels < 2 ? 1 : 2);
    reverseSwell.reset();
    outputGainRamp.reset();

    requestLatencyUpdate();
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
    if (parameterID != ParameterIDs::latencyMode)
        return;
    requestLatencyUpdate();
    updateHostDisplay();
}

void VeskAudioProcessor::requestLatencyUpdate()
{
    latencyUpdateRequested.store (true);
    // The thread that wins the running flag serves every request made until it lets go; the request
    // is checked again after letting go, so one made just before that is never left behind.
    while (latencyUpdateRequested.load() && ! latencyUpdateRunning.exchange (true))
    {
        while (latencyUpdateRequested.exchange (false))
            updateLatency();
        latencyUpdateRunning.store (false);
    }
}

void VeskAudioProcessor::updateLatency()
{
    const int mode = static_cast<int> (ParameterRead::value (values.latencyMode));
    const int latency = modeLatencies[(size_t) latencyModeIndex (mode)].load();
    if (latency > 0) // 0 before the first prepareToPlay: the latency stays as it is
        latencySamples.exchange (latency);
    setLatencySamples (latencySamples.load());
}

int VeskAudioProcessor::blockLatency() const noexcept { return juce::jmin (latencySamples.load(), maxLatencySamples); }

void VeskAudioProcessor::pushCurveTable (CurveKind kind, const CurveTable& moduleTable, int templateIndex) noexcept
{
    (kind == CurveKind::swell ? swellHandover : shapeHandover).publish (moduleTable, templateIndex);
}

void VeskAudioProcessor::pushCurvePoints (CurveKind kind, const CurvePoints& points, int templateIndex) noexcept
{
    pushCurveTable (kind, moduleTableFromPoints (kind, points), templateIndex);
}

void VeskAudioProcessor::setRandomSeed (juce::int64 seed) noexcept
{
    volumeShape.random.setSeed (seed);
    reverseSwell.random.setSeed (seed + 1);
}

void VeskAudioProcessor::scanMidi (const juce::MidiBuffer& midi) noexcept
{
    // The raw bytes, not juce::MidiMessage: JUCE 7 puts a message longer than 8 bytes (any SysEx) on the
    // heap. Channel messages shorter than their three bytes are malformed and ignored.
    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 3)
            continue;
        const auto* bytes = metadata.data;
        const int status = bytes[0] & 0xf0;
        if (status == 0x90 || status == 0x80)
        {
            // Raw bytes from a host may carry a "note number" of 128 or more, which is no note.
            const int note = bytes[1];
            if (note < (int) heldNotes.size())
                heldNotes[(size_t) note] = status == 0x90 && bytes[2] != 0; // a note-on of velocity 0 releases
        }
        else if (status == 0xb0 && (bytes[1] == 123 || bytes[1] == 120))
        {
            heldNotes.fill (false);
        }
    }
}

void VeskAudioProcessor::takeParameters() noexcept
{
    using namespace ParameterRead;
    if (const auto* published = swellHandover.takeNewest())
        reverseSwell.applyPublishedTable (*published);
    if (const auto* published = shapeHandover.takeNewest())
        volumeShape.applyPublishedTable (*published);

    onsetDetector.updateSettings (value (values.threshold), value (values.sensitivity), value (values.minInterval),
                                  value (values.knee), value (values.loHz), value (values.hiHz));

    const TriggerControls trigger { clamped (values.probability, 0.0f, 1.0f), clamped (values.mutation, 0.0f, 1.0f),
                                    clamped (values.dynamics, 0.0f, 1.0f) };

    VolumeShapeSettings shape;
    shape.enabled = isOn (values.vsEnable);
    shape.templateChoice = value (values.vsPreset);
    shape.lengthMs = value (values.vsLength);
    shape.intensity = value (values.vsIntensity);
    shape.mix = value (values.vsMix);
    shape.loHz = value (values.vsLoHz);
    shape.hiHz = value (values.vsHiHz);
    shape.trigger = trigger;
    volumeShape.updateSettings (shape);

    ReverseSwellSettings swell;
    swell.enabled = isOn (values.rsEnable);
    swell.templateChoice = value (values.rsPreset);
    swell.mode = value (values.rsMode);
    swell.lengthMs = value (values.rsLength);
    swell.reverb = value (values.rsReverb);
    swell.mix = value (values.rsMix);
    swell.colour = value (values.rsColor);
    swell.direction = value (values.rsDirection);
    swell.pitch = value (values.rsPitch);
    swell.harmony = value (values.rsHarmony);
    swell.loHz = value (values.rsLoHz);
    swell.hiHz = value (values.rsHiHz);
    swell.trigger = trigger;
    reverseSwell.updateSettings (swell, heldNotes);
}

void VeskAudioProcessor::updateMeter (std::atomic<float>& meter, float peak) noexcept
{
    const float old = meter.load();
    meter.exchange (old < peak ? peak : old * meterDecay);
}

void VeskAudioProcessor::detectOnsets (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, int latency) noexcept
{
    const bool swellOn = ParameterRead::isOn (values.rsEnable);
    const bool shapeOn = ParameterRead::isOn (values.vsEnable);
    const float channelScale = 1.0f / static_cast<float> (juce::jmax (1, numChannels));

    // The detector hears the channel mean, mixed a piece of the block at a time.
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

            ++onsetCount;
            const auto& onset = onsetDetector.record();
            const int peakPosition = pieceStart + pushed - 1 - onset.peakOffset;
            const int offset = juce::jmax (0, peakPosition);
            const auto voicesBefore = volumeShape.voicesStarted;
            const auto eventsBefore = reverseSwell.eventsBuilt;
            volumeShape.trigger (offset, latency, onset);
            reverseSwell.trigger (offset, latency, lookahead, numSamples, onset);
            blockOnsets.add ({ peakPosition, onset, reverseSwell.eventsBuilt != eventsBefore, volumeShape.voicesStarted != voicesBefore });
            if (swellOn)
                ++swellOnsetCount;
            if (shapeOn)
                ++shapeOnsetCount;
        }
    }
}

void VeskAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    scanMidi (midi);
    blockOnsets.clear();
    silenceNonFiniteSamples (buffer, numChannels, numSamples);

    if (ParameterRead::isOn (values.bypass))
    {
        lookahead.swapBlock (buffer, numChannels, numSamples, blockLatency());
        return;
    }

    takeParameters();

    float inputPeak = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
        inputPeak = juce::jmax (inputPeak, buffer.getMagnitude (ch, 0, numSamples));
    updateMeter (inputLevel, inputPeak);

    const int latency = blockLatency();
    detectOnsets (buffer, numChannels, numSamples, latency);

    lookahead.swapBlock (buffer, numChannels, numSamples, latency);
    reverseSwell.mixEvents (buffer, numSamples);

    float stackScratch[stackScratchSize];
    float* gainScratch = stackScratch;
    if (numSamples > stackScratchSize)
    {
        if ((int) longBlockScratch.size() < numSamples)
            longBlockScratch.resize ((size_t) numSamples); // only when a host exceeds every earlier block
        gainScratch = longBlockScratch.data();
    }
    volumeShape.render (buffer, numSamples, gainScratch);

    float outputPeak = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
        outputPeak = juce::jmax (outputPeak, buffer.getMagnitude (ch, 0, numSamples));
    updateMeter (outputLevel, outputPeak);

    outputGainRamp.setTarget (DspMath::decibelsToGain (ParameterRead::value (values.outputGain)));
    const auto gain = outputGainRamp.advance (numSamples);
    buffer.applyGainRamp (0, numSamples, gain.start, gain.end); // a steady gain of 1 leaves the block untouched
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new VeskAudioProcessor(); }
