#include "PluginProcessor.h"

#include "PluginBuses.h"
#include "PluginEditor.h"
#include "dsp/DspMath.h"
#include "params/ProcessorState.h"
#include "state/VeskStateKeys.h"

#include <limits>

VeskAudioProcessor::VeskAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::canonicalChannelSet (PluginBuses::trackChannels), true)
                                .withOutput ("Output", juce::AudioChannelSet::canonicalChannelSet (PluginBuses::trackChannels), true)
                                .withInput ("Key", juce::AudioChannelSet::canonicalChannelSet (PluginBuses::keyChannels), true)),
      parameters (*this, nullptr, VeskStateKeys::kApvts, createParameterLayout())
{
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
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set) { return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo(); };
    // JUCE's stand-alone switches every bus but the main ones off; there the key's inputs follow the
    // track's on the audio device, so it stays on.
    const bool keyMayBeOff = wrapperType != wrapperType_Standalone;
    const bool keyFits = layouts.inputBuses.size() <= PluginBuses::keyBus
                         || (keyMayBeOff && layouts.inputBuses[PluginBuses::keyBus].isDisabled())
                         || monoOrStereo (layouts.inputBuses[PluginBuses::keyBus]);
    return input == output && monoOrStereo (output) && keyFits && layouts.inputBuses.size() <= PluginBuses::keyBus + 1;
}

juce::AudioProcessorParameter* VeskAudioProcessor::getBypassParameter() const
{
    return parameters.getParameter (ProcessorParameters::bypass.id);
}

void VeskAudioProcessor::prepareToPlay (double sampleRate, int)
{
    static_assert (std::size (ProcessorParameters::latencySeconds) == std::tuple_size_v<decltype (modeLatencies)>);
    for (int mode = 0; mode < (int) modeLatencies.size(); ++mode)
        modeLatencies[(size_t) mode].store (VeskEngine::lookaheadFor (mode, sampleRate));
    engine.prepare (sampleRate, getTotalNumOutputChannels());
    requestLatencyUpdate (LatencyReport::toHostNow);
}

void VeskAudioProcessor::releaseResources() { engine.reset(); }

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
        engine.setLatency (latency);
    // A request served here may have come from a thread that would have told the host at once; the
    // timer then tells it for both.
    if (latencyReport == LatencyReport::toHostNow)
        setLatencySamples (engine.telemetry().latencySamples.load());
    else
        latencyReportOwed.store (true);
}

void VeskAudioProcessor::setRandomSeed (juce::int64 seed) noexcept { engine.setSeed (seed); }

juce::AudioBuffer<float> VeskAudioProcessor::channelsOf (juce::AudioBuffer<float>& buffer, int first, int count) noexcept
{
    // Referring to fewer than 32 channels takes no allocation. A host that hands over fewer channels
    // than its layout has gets the ones it gave.
    const int available = juce::jlimit (0, count, buffer.getNumChannels() - first);
    if (available == 0)
        return {};
    return { buffer.getArrayOfWritePointers() + first, available, buffer.getNumSamples() };
}

double VeskAudioProcessor::hostTempo() const noexcept
{
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (const auto bpm = position->getBpm())
                return *bpm;
    return 0.0;
}

void VeskAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    // The track's channels come first and leave as the output; the key's, if the host enabled the
    // bus, follow them and are only listened to.
    auto track = channelsOf (buffer, 0, getMainBusNumOutputChannels());
    const auto* keyBus = getBus (true, PluginBuses::keyBus);
    const int keyChannels = keyBus != nullptr && keyBus->isEnabled() ? keyBus->getNumberOfChannels() : 0;
    const auto key = channelsOf (buffer, getChannelIndexInProcessBlockBuffer (true, PluginBuses::keyBus, 0), keyChannels);
    const VeskEngine::Block block { track, midi, key.getNumChannels() > 0 ? &key : nullptr, hostTempo() };
    if (values.isOn<ProcessorParameters::bypass>())
    {
        engine.processBypassed (block);
        return;
    }
    curveState.handNewestTablesTo (engine);
    ParameterSnapshot snapshot;
    values.fill (snapshot);
    engine.process (block, snapshot);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new VeskAudioProcessor(); }

void VeskAudioProcessor::getStateInformation (juce::MemoryBlock& destData) { destData = ProcessorState::save (parameters, curveState); }

void VeskAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoringThread = juce::Thread::getCurrentThreadId();
    const juce::ScopeGuard restored { [this] { restoringThread = nullptr; } };
    ProcessorState::restore (parameters, values, curveState, data, sizeInBytes);
}

void VeskAudioProcessor::applyFactoryPreset (int index) { ProcessorState::applyFactoryPreset (parameters, values, curveState, index); }
