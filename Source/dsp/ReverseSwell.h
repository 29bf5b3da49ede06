#pragma once

#include "curves/CurveTableHandover.h"
#include "dsp/DspMath.h"
#include "dsp/LookaheadBuffer.h"
#include "dsp/RealFft.h"
#include "dsp/SchroederReverb.h"
#include "dsp/TriggerValues.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

/** Raw parameter values for one block; the module clamps them itself. */
struct ReverseSwellSettings
{
    bool enabled = true;
    float templateChoice = 0.0f;
    float mode = 0.0f;
    float lengthMs = 500.0f;
    float reverb = 0.4f;
    float mix = 0.5f;
    float colour = 0.0f;
    float direction = 0.0f;
    float pitch = 0.0f;
    float harmony = 0.0f;
    float loHz = 20.0f;
    float hiHz = 20000.0f;
    TriggerControls trigger;
};

using HeldNotes = std::array<bool, 128>;

/** One rendered swell in an event slot: idle, pending (counting down to its first output sample) or
    playing. */
struct SwellEvent
{
    bool active = false;
    int startDelay = DspMath::idleStartDelay; // samples from the current block's start to the first output sample
    int length = 0;                           // rendered samples per channel
    int position = 0;                         // next sample to play
    int capacity = 0;                         // allocated samples per channel
    std::array<std::vector<float>, 2> samples;

    bool isIdle() const noexcept { return ! active && startDelay == DspMath::idleStartDelay; }

    void makeIdle() noexcept
    {
        active = false;
        startDelay = DspMath::idleStartDelay;
    }
};

/** Renders each hit into a swell event (a riser ending on the hit and/or a tail starting on it) and
    plays the events into the delayed signal.

    An event is made from 60 ms of look-ahead history before the hit, either reversed through a
    Schroeder reverb and read back with a pitch sweep (the Reverb engine) or frozen into a magnitude
    spectrum, stacked into a chord and resynthesised with random phases (the Spectral engine). It is
    then shaped by the swell envelope, the target band and the colour lowpass, and scaled by the hit's
    depth. Every buffer is sized in prepare for the 2 s maximum event. */
class ReverseSwell
{
public:
    static constexpr int maxEvents = 8;
    static constexpr int maxChordVoices = 8;
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int hopSize = fftSize / 2;
    static constexpr int numBins = fftSize / 2 + 1;
    static constexpr int phaseTableBits = 12;
    static constexpr int phaseTableSize = 1 << phaseTableBits;

    using Spectrum = std::array<float, numBins>;

    /** The envelope starts as template 0, the table every applied index 0 stands for. */
    ReverseSwell() { renderCurveTemplate (CurveKind::swell, templateIndex, envelopeTable); }

    /** Sizes every slot and scratch buffer for 2 s at the rate, prepares the reverb and the spectral
        tables, then resets. */
    void prepare (double newSampleRate, int channels);

    /** Silences every slot and clears the reverb; settings and the envelope table are kept. */
    void reset() noexcept;

    void applyPublishedTable (const CurveTableHandover::Published& published) noexcept
    {
        envelopeTable = published.table;
        if (published.templateIndex != CurveTableHandover::noTemplate)
            templateIndex = published.templateIndex;
    }

    /** Once per block: clamps the raw values into the module, sets the reverb feedback, takes the chord
        and re-renders the envelope table when the template choice changed. */
    void updateSettings (const ReverseSwellSettings& settings, const HeldNotes& heldNotes) noexcept;

    /** Sets the chord intervals from a "rsHarmony" index; index 8 takes them from the held notes. */
    void updateChord (int harmonyIndex, const HeldNotes& heldNotes) noexcept;

    /** The gate, probability roll and direction of one onset: builds zero, one or two events. */
    void trigger (int offset, int latency, const LookaheadBuffer& lookahead, int blockLength, const OnsetRecord& onset) noexcept;

    /** Renders a hit's riser (whose last sample plays one sample before the hit reaches the delayed
        output) and/or tail (whose first sample plays on it) into slots and makes them pending, the
        riser first. `offset` is the hit's position in the current block, `latency` the look-ahead
        delay, `blockLength` the current block's length; the current block is not yet in `lookahead`.
        A riser and tail built together share their source segment, its analysis or reverb render,
        and one filter pass: the same samples as building them one at a time, in less time. */
    void buildEvents (bool riser, bool tail, int offset, int latency, const LookaheadBuffer& lookahead, int blockLength,
                      float lengthScale, float depth) noexcept;

    /** Adds the due samples of every event, times the mix, into the delayed block. */
    void mixEvents (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    const SwellEvent& event (int slot) const noexcept { return events[(size_t) slot]; }
    int chordVoiceCount() const noexcept { return numChordVoices; }
    float chordOffset (int voice) const noexcept { return chordOffsets[(size_t) voice]; }
    const Spectrum& captureSpectrum (int channel) const noexcept { return captureSpectra[(size_t) channel]; }
    const Spectrum& chordSpectrum (int channel) const noexcept { return chordSpectra[(size_t) channel]; }

    CurveTable envelopeTable {};
    int templateIndex = 0;
    juce::Random random; // trigger rolls and spectral phases share it
    std::int64_t eventsBuilt = 0; // running count of rendered events, for reports (64 bits: no session overflows it)

private:
    enum Engine
    {
        reverbEngine = 0,
        spectralEngine = 1
    };

    enum Direction
    {
        directionBefore = 0,
        directionAfter = 1,
        directionBoth = 2
    };

    int eventLength (bool isTail, int latency, float lengthScale) const noexcept;
    int segmentLengthFor (int length, int segmentGap, int ringLength) const noexcept;
    int chooseSlot() const noexcept;
    void captureSegment (const LookaheadBuffer& lookahead, int segmentLength, int segmentGap) noexcept;
    float segmentLevel (int segmentLength) const noexcept;

    void analyseSegment (int segmentLength) noexcept;
    void renderReverb (int length, int segmentLength) noexcept;
    void buildReadMaps (int riserLength, int tailLength) noexcept;
    /** The Reverb engine's output read through a map into the event's channels. */
    void readThroughMap (SwellEvent& event, const float* map) const noexcept;
    void renderSpectral (SwellEvent& event, float level, float startSemitones, float endSemitones) noexcept;
    void analyseChannel (int channel, int segmentLength) noexcept;
    void stackChord (int channel) noexcept;
    /** Resynthesises every channel of the event from its chord; returns the sums of the squares of
        the samples it wrote, channel by channel. */
    std::array<double, 2> synthesise (SwellEvent& event, float startSemitones, float endSemitones) noexcept;
    template <typename MagnitudeOfBin>
    void drawFrame (juce::Random& phaseRandom, MagnitudeOfBin magnitudeOf, int audibleBins) noexcept;

    /** An event built for the current hit, waiting for its filter pass. */
    struct BuiltEvent
    {
        SwellEvent* event = nullptr;
        bool isTail = false;
    };

    void fillEnvelope (int length, bool isTail) noexcept;
    void shapeChannel (int channel, SwellEvent& event, bool isTail, float depth) const noexcept;
    void filterEvents (const std::array<BuiltEvent, 2>& built, int count) const noexcept;

    double sampleRate = 48000.0;
    int numChannels = 2;
    int eventCapacity = 0; // nearest (2 s) in samples; 0 until prepared

    SchroederReverb reverb;

    RealFft<fftOrder> fft;
    std::array<float, fftSize> analysisWindow {};
    std::array<float, fftSize> synthesisWindow {}; // the analysis window divided by the transform size
    std::array<float, phaseTableSize> phaseCos {}, phaseSin {};
    std::array<Spectrum, 2> captureSpectra {};
    std::array<Spectrum, 2> chordSpectra {};
    Spectrum sweptPositions {}; // where a swept frame's bins read the chord
    std::array<std::complex<float>, numBins> bins {}; // the analysis spectrum
    std::array<float, numBins> frameRe {}, frameIm {}; // each synthesis frame's spectrum

    int mode = reverbEngine;
    int direction = directionBefore;
    float pitchSemitones = 0.0f;
    float colour = 0.0f;
    std::array<float, maxChordVoices> chordOffsets {};
    int numChordVoices = 1;

    std::array<std::vector<float>, 2> captureBuffers;
    std::array<std::vector<float>, 2> reverbOutput; // the Reverb engine's render, which a hit's events share
    std::array<float, 2> engineGains { 1.0f, 1.0f }; // what shaping multiplies each engine channel by
    std::array<std::vector<float>, 2> readMaps; // a riser's and a tail's positions in the reverb render
    std::vector<float> envelopeValues; // the swell envelope over the event being built
    std::array<SwellEvent, maxEvents> events;

    float lengthMs = 500.0f;
    float reverbAmount = 0.4f;
    float mix = 0.5f;
    bool enabled = true;
    TriggerControls triggerControls;
    float targetLoHz = 20.0f;
    float targetHiHz = 20000.0f;
};
