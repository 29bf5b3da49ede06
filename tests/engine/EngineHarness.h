#pragma once

#include "dsp/VeskEngine.h"
#include "support/BlockRender.h"

#include <vector>

/** Drives a VeskEngine the way the processor hosts it: the look-ahead of a latency mode put in force
    after each prepare, one parameter snapshot for every block, bypassed blocks down the bypassed path.
    Renders whole signals through it in blocks of a chosen size. */
struct EngineHarness
{
    /** "latencyMode" entries: the 250 ms look-ahead, and the parameter's default (1.5 s). */
    static constexpr int lowLatency = 0;
    static constexpr int defaultLatency = ProcessorParameters::latencyMode.defaultIndex;

    explicit EngineHarness (double rate = 48000.0, int channels = 2, int block = 512)
        : sampleRate (rate), numChannels (channels), blockSize (block)
    {
        engine.setSeed (1234);
    }

    /** Prepares the engine at the harness's rate and channels with the look-ahead of `latencyMode`. */
    void prepare (int latencyMode = defaultLatency)
    {
        engine.prepare (sampleRate, numChannels);
        engine.setLatency (VeskEngine::lookaheadFor (latencyMode, sampleRate));
    }

    /** Switches both modules off: the chain then only delays the signal and applies the output gain. */
    void makeDryOnly()
    {
        parameters.set<SwellParameters::enable> (0.0f);
        parameters.set<ShapeParameters::enable> (0.0f);
    }

    /** Runs one block through the chain with the snapshot, or down the bypassed path. */
    void process (juce::AudioBuffer<float>& audio, const juce::MidiBuffer& midi = {})
    {
        const VeskEngine::Block block { audio, midi, nullptr, hostBpm };
        if (bypassed)
            engine.processBypassed (block);
        else
            engine.process (block, parameters);
    }

    /** Renders `input` in blocks (channel i reads input channel i, or the last one there is); returns
        the output, same length. */
    ChannelSignal render (const ChannelSignal& input, int block = -1, const MidiForBlock& midiForBlock = {})
    {
        return renderInBlocks (input, numChannels, block > 0 ? block : blockSize, midiForBlock,
                               [this] (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) { process (buffer, midi); });
    }

    /** Renders a mono signal copied to every channel. */
    ChannelSignal renderMono (const std::vector<float>& signal, int block = -1) { return render (ChannelSignal { signal }, block); }

    const EngineTelemetry& telemetry() const noexcept { return engine.telemetry(); }

    double sampleRate;
    int numChannels;
    int blockSize; // what render plays in unless told otherwise
    ParameterSnapshot parameters;
    bool bypassed = false;
    double hostBpm = 0.0; // the tempo each block comes with; 0: none
    VeskEngine engine;
};

/** A parameter named and placed in the snapshot, for tables of cases over several parameters. */
struct SnapshotEntry
{
    const char* id;
    std::size_t position;

    template <const auto& definition>
    static constexpr SnapshotEntry of() noexcept
    {
        return { definition.id, parameterPosition<definition>() };
    }
};
