#pragma once

#include "dsp/BlockRamp.h"
#include "dsp/EngineTelemetry.h"
#include "dsp/HeldNoteTracker.h"
#include "dsp/LookaheadBuffer.h"
#include "dsp/NoteValues.h"
#include "dsp/OnsetDetector.h"
#include "dsp/ParameterSnapshot.h"
#include "dsp/VolumeShape.h"
#include "dsp/swell/ReverseSwell.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <limits>

/** Vesk's whole signal chain: the non-finite scrub, the input meter, hit detection, the look-ahead
    delay, the Reverse Swell, the Volume Shape, the output meter and the output gain, run block by
    block from one parameter snapshot. It knows nothing of hosts, parameters as hosts see them, saved
    states or the editor: a plug-in, the renderer and the tests all drive it the same way. */
class VeskEngine
{
public:
    /** What the engine takes in for one block. */
    struct Block
    {
        juce::AudioBuffer<float>& audio;                 // the track's block, replaced by the output
        const juce::MidiBuffer& midi;                    // the block's MIDI, placed at samples of the block
        const juce::AudioBuffer<float>* key = nullptr;   // the key (sidechain) input, if the host gives one
        double hostBpm = 0.0;                            // the host's tempo; 0 (or anything unusable) when it gives none
    };

    /** How long the swell's tails and the Volume Shape ring on after the input ends, at most. */
    static constexpr double tailSeconds = 2.0;

    /** The look-ahead of a "latencyMode" entry at a rate, in samples: at least 1, at most the longest. */
    static int lookaheadFor (int latencyMode, double sampleRate) noexcept;
    /** The longest look-ahead at a rate, in samples: at least 1. */
    static int longestLookahead (double sampleRate) noexcept;

    /** Sizes everything for the rate and channel count, forgets held notes and silences every module;
        the latency becomes the longest look-ahead until setLatency. Not on the audio thread. */
    void prepare (double sampleRate, int channels);

    /** Silences the look-ahead and both modules; settings, tables and held notes are kept. */
    void reset() noexcept;

    /** Reseeds every random draw, for reproducible renders and tests. */
    void setSeed (juce::int64 seed) noexcept;

    /** The look-ahead delay the host was told, in samples; any thread. A block uses it held to what
        the ring holds (a latency computed for an earlier, higher rate may stand for a block after the
        ring was sized for a lower one). */
    void setLatency (int samples) noexcept { report.latencySamples.store (samples); }

    /** Takes a drawn envelope handed over from another thread. */
    void applyPublishedTable (CurveKind kind, const CurveTableHandover::Published& published) noexcept;

    /** Runs the block through the chain: each hit starts its swell and its Volume Shape at the sample
        that confirms it, with the MIDI up to that sample taken. */
    void process (const Block& block, const ParameterSnapshot& parameters) noexcept;

    /** The block only delayed by the look-ahead, its notes followed: what bypass plays. */
    void processBypassed (const Block& block) noexcept;

    /** Meters, hit and event counts, the latency and the last block's onsets. */
    const EngineTelemetry& telemetry() const noexcept { return report; }

private:
    int blockLatency() const noexcept { return lookahead.heldLatency (report.latencySamples.load()); }
    /** Clears the last block's onsets and scrubs non-finite input, bypassed or not. */
    void beginBlock (const Block& block) noexcept;
    void takeParameters (const ParameterSnapshot& parameters) noexcept;
    /** Takes the host's tempo for this block and publishes the one synced lengths follow. */
    void followTempo (double hostBpm, float ownTempo) noexcept;
    /** The parameters with each synced module's length in milliseconds at the tempo followed. */
    ParameterSnapshot withSyncedLengths (const ParameterSnapshot& parameters) const noexcept;
    /** Where the next range of the block starts, and how far its MIDI has been taken. */
    struct Cursor
    {
        int rendered = 0;
        int midiTaken = 0;
    };
    /** Feeds the detector the signal the hits come from and renders the block, range by range between hits. */
    void detectAndRender (const Block& block, const ParameterSnapshot& parameters, int latency) noexcept;
    /** Renders up to the sample that confirms a hit, takes the MIDI up to it and starts the hit there. */
    void fireHit (const Block& block, int confirmedAt, const OnsetRecord& onset, int latency, bool swellOn, bool shapeOn, Cursor& cursor) noexcept;
    /** The mean of the channels the hits come from, for `length` samples from `start`: silence when the
        source has no signal for them. */
    static void mixDetectorInput (const Block& block, bool fromKey, int start, int length, float* mono) noexcept;
    /** Fires a hit at each note-on of the block that is at least the minimum interval after the last one. */
    void fireMidiHits (const Block& block, int latency, bool swellOn, bool shapeOn, Cursor& cursor) noexcept;
    /** Delays samples `start` to `end` of the block and mixes the swell and the volume shape into them. */
    void renderRange (juce::AudioBuffer<float>& audio, int start, int end, int latency) noexcept;
    void publishEngineCounts() noexcept;

    EngineTelemetry report;
    LookaheadBuffer lookahead;
    OnsetDetector onsetDetector;
    VolumeShape volumeShape;
    ReverseSwell reverseSwell;
    HeldNoteTracker heldNotes;
    // "outputGain" as a linear gain, gliding across a block in which it changes.
    BlockRamp outputGainRamp;
    // Samples since the last MIDI-note hit, for the minimum interval; starts far in the past.
    juce::int64 samplesSinceMidiHit = std::numeric_limits<int>::max();
    // The last usable tempo the host gave, in BPM; 0 until it gives one.
    double heldHostBpm = 0.0;
};
