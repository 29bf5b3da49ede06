#pragma once

#include "dsp/VeskEngine.h"
#include "params/ParameterValues.h"
#include "state/CurveState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** Vesk's audio processor: hosts the engine. It owns the parameters, the state and the drawn curves,
    reports the latency, routes bypass, and hands the engine each block with the parameters' values.

    Hosts, the editor and the renderer reach it through the parameters, the telemetry it reports, the
    curve state, the factory presets, the random seed and the AudioProcessor calls; everything else
    is its own. */
class VeskAudioProcessor : public juce::AudioProcessor,
                           private juce::AudioProcessorValueTreeState::Listener,
                           private juce::Timer
{
public:
    VeskAudioProcessor();
    ~VeskAudioProcessor() override;

    const juce::String getName() const override { return "Vesk"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return VeskEngine::tailSeconds; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Applies factory preset `index` (message thread); an index past the list changes nothing. */
    void applyFactoryPreset (int index);

    /** Reseeds every random generator, for reproducible offline renders and tests. */
    void setRandomSeed (juce::int64 seed) noexcept;

    /** Meters, hit and event counts, the latency and the last block's onsets. */
    const EngineTelemetry& telemetry() const noexcept { return engine.telemetry(); }

    /** The drawn curves: their point lists, version and table hand-over. */
    CurveState& curves() noexcept { return curveState; }
    const CurveState& curves() const noexcept { return curveState; }

    juce::AudioProcessorValueTreeState parameters;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    /** Tells the host of a latency its own thread could not tell it (see parameterChanged). */
    void timerCallback() override;

    /** Whether the thread updating the latency may tell the host (setLatencySamples calls the host's
        listeners under JUCE's listener lock), or leaves that to the message thread's timer. */
    enum class LatencyReport
    {
        toHostNow,
        byMessageThread
    };
    /** Runs the latency update now, or hands it to the thread already running it. */
    void requestLatencyUpdate (LatencyReport);
    void updateLatency (LatencyReport);

    ParameterValues values { parameters };
    CurveState curveState;
    VeskEngine engine;

    // The look-ahead of each latency mode at the prepared rate, 0 until prepared: what a latency change
    // on another thread reads, instead of the rate fields that prepareToPlay writes.
    std::array<std::atomic<int>, 3> modeLatencies {};
    // One thread at a time runs the latency update (JUCE keeps the reported latency in a plain int); a
    // thread that finds it running leaves its request to that thread rather than wait for it.
    std::atomic<bool> latencyUpdateRequested { false };
    std::atomic<bool> latencyUpdateRunning { false };
    // Set when a latency update ran on a thread that may not tell the host; the timer, polling it this
    // often, then tells it.
    std::atomic<bool> latencyReportOwed { false };
    static constexpr int latencyReportPollMs = 20;
    /** The tempo the host's play head gives for this block; 0 when it gives none. */
    double hostTempo() const noexcept;
    /** `count` channels of the host's buffer from `first`, or as many of them as it has. */
    static juce::AudioBuffer<float> channelsOf (juce::AudioBuffer<float>& buffer, int first, int count) noexcept;
    // The thread restoring a state, if any. Hosts restore on threads of their own (an LV2 host on its
    // own, not JUCE's message thread) but never on the audio thread, so the host can be told of a
    // latency the restore changes at once, as on the message thread. Two threads restoring at once may
    // both leave it to the timer.
    std::atomic<juce::Thread::ThreadID> restoringThread { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskAudioProcessor)
};
