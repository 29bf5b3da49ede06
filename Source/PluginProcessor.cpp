#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "dsp/DspMath.h"
#include "params/ProcessorState.h"
#include "state/VeskStateKeys.h"

#include <limits>

VeskAudioProcessor::VeskAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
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
    return input == output && (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo());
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

void VeskAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const VeskEngine::Block block { buffer, midi };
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
