#pragma once

#include "dsp/SchroederReverb.h"

#include <array>
#include <vector>

/** The Reverse Swell's Reverb engine for one event slot: the source segment played backwards through
    a Schroeder reverb of the slot's own (then silence while it decays), read back through a pitch
    sweep. A riser reads the render backwards, so that the reversed reverb plays into the hit and
    arrives at true pitch on it; a tail reads it forwards, starting at true pitch.

    The render (and a riser's backwards read) must be complete before the event's first sample
    plays; a tail's read goes forwards with the shaping. Work is done in pieces of any size, in order, and
    gives the same samples however it is divided. */
class ReverbEngine
{
public:
    /** Sizes the reverb and the render for events of up to `capacity` samples. */
    void prepare (double sampleRate, int channels, int capacity, float damping);

    /** Starts an event: `segment` (kept by the caller until the render is complete) is the reverb's
        input, backwards; `feedback` is the combs' feedback for this event. */
    void begin (const std::array<const float*, 2>& segment, int segmentLength, int length, bool isTail, float pitchSemitones,
                float feedback) noexcept;

    /** Work that must be done before the event's first sample plays, in samples. */
    int workLeft() const noexcept { return (length - renderedCount) + (readsBackwards() ? length - backwardsRead : 0); }

    /** Does up to `units` samples of that work; a riser with a pitch sweep reads its map into
        `outputs` once the render is complete. */
    void advance (int units, const std::array<float*, 2>& outputs) noexcept;

    /** Where samples from..to - 1 of the event's unshaped channels are, once `workLeft` is 0: in the
        render itself, or written into `outputs` (a tail's forward read, a riser's reversal). Pieces
        must come in order. */
    std::array<const float*, 2> source (const std::array<float*, 2>& outputs, int from, int to) noexcept;

private:
    bool readsBackwards() const noexcept { return ! isTail && pitchSemitones != 0.0f; }
    void render (int count) noexcept;
    void readBackwards (int count, const std::array<float*, 2>& outputs) noexcept;
    void readForwards (int from, int to, const std::array<float*, 2>& outputs) noexcept;
    void readThroughMap (const float* positions, int from, int count, const std::array<float*, 2>& outputs) const noexcept;

    SchroederReverb reverb;
    int numChannels = 2;
    std::array<std::vector<float>, 2> output; // the reverb's render of the segment
    std::array<const float*, 2> segment {};
    int segmentLength = 0;
    int length = 0;
    bool isTail = false;
    float pitchSemitones = 0.0f;

    int renderedCount = 0;    // samples of reverb output made
    int backwardsRead = 0;    // a riser's samples read through its map, from the end
    float positionSum = 0.0f; // the map's running sum where the read stopped
};
