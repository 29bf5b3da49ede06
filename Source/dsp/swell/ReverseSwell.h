#pragma once

#include "curves/ModuleEnvelope.h"
#include "dsp/BlockRamp.h"
#include "dsp/DspMath.h"
#include "dsp/LookaheadBuffer.h"
#include "dsp/SwellParameters.h"
#include "dsp/TriggerValues.h"
#include "dsp/swell/PendingSwell.h"
#include "dsp/swell/SpectralBloom.h"
#include "dsp/swell/SwellEvent.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

using HeldNotes = std::array<bool, 128>;

/** Renders each hit into a swell event (a riser ending on the hit and/or a tail starting on it) and
    plays the events into the delayed signal.

    An event is made from 60 ms of look-ahead history before the hit, either reversed through a
    Schroeder reverb and read back with a pitch sweep (the Reverb engine) or frozen into a magnitude
    spectrum, stacked into a chord and resynthesised with random phases (the Spectral engine). It is
    then shaped by the swell envelope, the target band and the colour lowpass, and scaled by the hit's
    depth. Every buffer is sized in prepare for the 2 s maximum event.

    A hit only takes what its events depend on (segment, settings, envelope, chord, its place in the
    random sequence); the rendering is spread over the blocks before the events play, a share per
    block, so that a hit costs little more than any other block. Every sample is final before it
    plays, and the same as if the event had been rendered whole when its hit was detected. */
class ReverseSwell
{
public:
    static constexpr int maxEvents = 8;
    static constexpr int maxChordVoices = SpectralBloom::maxChordVoices;
    static constexpr int numBins = SpectralBloom::numBins;

    using Spectrum = SpectralBloom::Spectrum;


    /** Sizes every slot for 2 s at the rate, prepares the engines, then resets. */
    void prepare (double newSampleRate, int channels);

    /** Silences every slot and drops its pending work; settings and the envelope table are kept, and
        the next mix is used without a glide. */
    void reset() noexcept;

    /** Takes a table handed over from the message thread. */
    void applyPublishedTable (const CurveTableHandover::Published& published) noexcept { envelope.apply (published); }

    /** Reseeds the trigger rolls and spectral phases, for reproducible renders and tests. */
    void setSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    /** Once per block: clamps the block's values into the module, sets the reverb feedback, takes the
        chord and re-renders the envelope table when the template choice changed. */
    void updateSettings (const ParameterSnapshot& parameters, const HeldNotes& heldNotes) noexcept;

    /** Sets the chord intervals from a "rsHarmony" index; index 8 takes them from the held notes. */
    void updateChord (int chosenHarmony, const HeldNotes& heldNotes) noexcept;

    /** With the "Played (MIDI)" harmony, takes the chord from the notes held now: called before each
        hit, with the MIDI up to the hit's sample taken. */
    void takeHeldNotes (const HeldNotes& heldNotes) noexcept;

    /** The gate, probability roll and direction of one onset: starts zero, one or two events, whose
        rendering mixEvents spreads over the blocks before they play. */
    void trigger (int offset, int latency, const LookaheadBuffer& lookahead, const OnsetRecord& onset) noexcept;

    /** Starts a hit's riser (whose last sample plays one sample before the hit reaches the delayed
        output) and/or tail (whose first sample plays on it) in slots and makes them pending, the
        riser first. `offset` is the hit's peak relative to the next sample to enter `lookahead` (the
        next to be mixed): negative once the peak has entered it, as it has by the time the hit is
        confirmed. `latency` is the look-ahead delay. Each event is made from the input that ends
        `latency` samples before the peak, and a riser is never longer than the time left until the
        hit plays, so an event depends on where its hit lies, never on where blocks begin. Their
        rendering is left to the blocks that follow. */
    void startEvents (bool riser, bool tail, int offset, int latency, const LookaheadBuffer& lookahead, float lengthScale,
                      float depth) noexcept;

    /** Starts events as startEvents does and renders them whole at once. */
    void buildEvents (bool riser, bool tail, int offset, int latency, const LookaheadBuffer& lookahead, float lengthScale,
                      float depth) noexcept;

    /** Completes the rendering of every event now. */
    void finishPendingWork() noexcept;

    /** Takes the mix for a block of `blockLength` samples, mixed next in one or more ranges. A changed
        mix glides across the whole block from the one used before. */
    void startBlock (int blockLength) noexcept;

    /** Renders each event's share for `count` samples (at least every sample that plays in them),
        then adds the due samples of every event, times the mix, into the delayed block from `start`
        on. A block mixed in consecutive ranges, with events started between them, sounds as if every
        block ended at those points. */
    void mixEvents (juce::AudioBuffer<float>& buffer, int start, int count) noexcept;

    /** A whole block: startBlock, then mixEvents from its first sample. */
    void mixEvents (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
    {
        startBlock (numSamples);
        mixEvents (buffer, 0, numSamples);
    }

    const SwellEvent& event (int slot) const noexcept { return events[(size_t) slot]; }
    int chordVoiceCount() const noexcept { return numChordVoices; }
    float chordOffset (int voice) const noexcept { return chordOffsets[(size_t) voice]; }
    const Spectrum& captureSpectrum (int channel) const noexcept { return bloom.captureSpectrum (channel); }
    const Spectrum& chordSpectrum (int channel) const noexcept { return bloom.chordSpectrum (channel); }

    /** The envelope every event is shaped by, and the template it stands for. */
    const CurveTable& envelopeTable() const noexcept { return envelope.table(); }
    int templateIndex() const noexcept { return envelope.templateIndex(); }
    /** The random generator's state: two modules in the same state draw the same from here on. */
    juce::int64 randomState() const noexcept { return random.getSeed(); }
    /** Running count of rendered events, for reports (64 bits: no session overflows it). */
    std::int64_t eventsBuilt() const noexcept { return builtEvents; }

private:
    enum Engine
    {
        engineReverb = 0,
        engineSpectral = 1
    };

    enum Direction
    {
        directionBefore = 0,
        directionAfter = 1,
        directionBoth = 2
    };

    int eventLength (bool isTail, int offset, int latency, float lengthScale) const noexcept;
    int segmentLengthFor (int length, int segmentGap, int ringLength) const noexcept;
    void captureSegment (const LookaheadBuffer& lookahead, int segmentLength, int segmentGap, PendingSwell& work) const noexcept;
    EventFilter eventFilter() const noexcept;

    /** Renders the slot's share of its pending work for the next `count` samples. */
    void advanceWork (int slot, int count) noexcept;
    /** Up to `units` of the work that must precede the first sample: samples of the Reverb engine's
        render and read, or the Spectral engine's analysis and frames. */
    void advanceEngine (int slot, int units) noexcept;
    int engineWorkLeft (const PendingSwell& work) const noexcept;
    /** Makes samples up to `end` of the slot final; its engine work must be complete. */
    void shapeUpTo (int slot, int end) noexcept;
    void finishWork (int slot) noexcept;
    std::array<float*, 2> outputsOf (int slot) noexcept;

    double sampleRate = 48000.0;
    int numChannels = 2;
    int eventCapacity = 0; // nearest (2 s) in samples; 0 until prepared

    ModuleEnvelope envelope { CurveKind::swell };
    juce::Random random; // trigger rolls and spectral phases share it
    std::int64_t builtEvents = 0;

    SpectralBloom bloom;

    int mode = engineReverb;
    int direction = directionBefore;
    float pitchSemitones = SwellParameters::pitch.defaultValue;
    float colour = SwellParameters::colour.defaultValue;
    int harmonyIndex = 0;
    std::array<float, maxChordVoices> chordOffsets {};
    int numChordVoices = 1;

    std::array<SwellEvent, maxEvents> events;
    std::array<PendingSwell, maxEvents> work;

    float lengthMs = SwellParameters::length.defaultValue;
    float reverbAmount = SwellParameters::reverb.defaultValue;
    float combFeedback = 0.9125f;
    BlockRamp mix { SwellParameters::mix.defaultValue };
    BlockRamp::Glide blockMix;
    int blockLength = 0;
    bool enabled = SwellParameters::enable.defaultValue;
    TriggerControls triggerControls;
    float targetLoHz = SwellParameters::loHz.defaultValue;
    float targetHiHz = SwellParameters::hiHz.defaultValue;
};
