#pragma once

#include "curves/CurveModel.h"
#include "curves/CurveTableHandover.h"
#include "dsp/BlockOnsets.h"
#include "dsp/BlockRamp.h"
#include "dsp/LookaheadBuffer.h"
#include "dsp/OnsetDetector.h"
#include "dsp/ReverseSwell.h"
#include "dsp/VolumeShape.h"
#include "params/ParameterValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/** Vesk's audio processor: owns the parameters and the engines, and runs the block pipeline
    (MIDI scan, bypass, parameter intake, detection, look-ahead delay, swell, volume shape, gain). */
class VeskAudioProcessor : public juce::AudioProcessor,
                           public juce::AudioProcessorValueTreeState::Listener
{
public:
    VeskAudioProcessor();
    ~VeskAudioProcessor() override;

    const juce::String getName() const override { return "Vesk"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 2.0; }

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

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Hands a 1024-entry table in the module's units to the audio thread, which installs it at the
        start of its next block. A template index other than noTemplate also becomes the module's
        applied template, so the block's template check keeps the handed-over curve. */
    void pushCurveTable (CurveKind kind, const CurveTable& moduleTable, int templateIndex = CurveTableHandover::noTemplate) noexcept;

    /** Renders a point list and hands it over as the module's table. */
    void pushCurvePoints (CurveKind kind, const CurvePoints& points, int templateIndex = CurveTableHandover::noTemplate) noexcept;

    /** A copy of a module's point list, taken under the point-list lock: hosts save the state on threads
        of their own while the editor, a restore or a preset replaces the lists. Any thread but the audio
        thread, which never needs the lists. */
    CurvePoints copyCurvePoints (CurveKind kind) const;

    /** Replaces a module's point list under the point-list lock (any thread but the audio thread). */
    void replaceCurvePoints (CurveKind kind, CurvePoints points);

    /** Reseeds every random generator, for reproducible offline renders and tests. */
    void setRandomSeed (juce::int64 seed) noexcept;

    juce::AudioProcessorValueTreeState parameters;

    LookaheadBuffer lookahead;
    std::atomic<int> latencySamples { 0 };
    /** The rate of the last prepareToPlay (0 before the first): lets the editor turn latencySamples into time. */
    std::atomic<double> preparedSampleRate { 0.0 };
    int maxLatencySamples = 0;
    double sampleRate = 48000.0;

    OnsetDetector onsetDetector;
    VolumeShape volumeShape;
    ReverseSwell reverseSwell;

    std::atomic<int> onsetCount { 0 };
    std::atomic<int> swellOnsetCount { 0 };
    std::atomic<int> shapeOnsetCount { 0 };
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> outputLevel { 0.0f };

    /** The onsets of the last block processed (none while bypassed); read between blocks on the
        thread that runs processBlock. */
    BlockOnsets blockOnsets;

    // Read and written through copyCurvePoints / replaceCurvePoints (or under curvePointsLock) wherever
    // another thread may save or restore the state at the same time.
    CurvePoints swellCurvePoints;
    CurvePoints shapeCurvePoints;
    std::atomic<int> curvesVersion { 0 };

    HeldNotes heldNotes {};

private:
    void scanMidi (const juce::MidiBuffer& midi) noexcept;
    /** Runs the latency update now, or hands it to the thread already running it. */
    void requestLatencyUpdate();
    void updateLatency();
    /** The latency of this block, never longer than the ring even while a latency computed for an
        earlier rate is about to be replaced. */
    int blockLatency() const noexcept;
    void takeParameters() noexcept;
    void detectOnsets (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, int latency) noexcept;
    static void updateMeter (std::atomic<float>& meter, float peak) noexcept;

    /** Replaces both point lists at once, under the point-list lock. */
    void replaceCurvePointLists (CurvePoints swell, CurvePoints shape);

    /** Hands point lists just restored or applied (two points or more) straight to the module tables,
        tagged with the template choices now in force, so the block's template check keeps the curve
        that is saved rather than rendering the template formula over it. */
    void pushStoredCurves (const CurvePoints& swell, const CurvePoints& shape);

    ParameterValues values { parameters };

    // The look-ahead of each latency mode at the prepared rate, 0 until prepared: what a latency change
    // on another thread reads, instead of the rate fields that prepareToPlay writes.
    std::array<std::atomic<int>, 3> modeLatencies {};
    // One thread at a time runs the latency update (JUCE keeps the reported latency in a plain int); a
    // thread that finds it running leaves its request to that thread rather than wait for it.
    std::atomic<bool> latencyUpdateRequested { false };
    std::atomic<bool> latencyUpdateRunning { false };

    CurveTableHandover swellHandover, shapeHandover;

    // "outputGain" as a linear gain, gliding across a block in which it changes.
    BlockRamp outputGainRamp;

    // Guards swellCurvePoints and shapeCurvePoints; never taken on the audio thread.
    mutable std::mutex curvePointsLock;

    // Gain envelopes of blocks longer than the stack scratch; grown only when a host exceeds it.
    std::vector<float> longBlockScratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskAudioProcessor)
};
