#pragma once

#include "dsp/SchroederReverb.h"

#include <array>
#include <vector>

/** The Reverse Swell's Reverb engine for one event slot: the source segment played backwards through
    a Schroeder reverb of the slot's own (then silence while it decays), read back through a pitch
    sweep. A riser reads the render backwards, so that the reversed reverb plays into the hit and
    arrives at true pitch on it; a tail reads it forwards, starting at true pitch. Without a sweep the
    render is made in the event's own channels (a riser's then turned round in place); with one, in
    the engine's render buffer, from which the map reads into the event.

    The render (and a riser's backwards read) must be complete before the event's first sample
    plays; a tail's read goes forwards with the shaping. Work is done in pieces of any size, in order,
    and gives the same samples however it is divided. */
class ReverbEngine
{
public:
    /** Sizes the reverb and the render buffer for events of up to `capacity` samples. */
    void prepare (double sampleRate, int channels, int capacity, float damping);

    /** Starts an event in `outputs`: `segment` (kept by the caller until the render is complete) is
        the reverb's input, backwards; `feedback` is the combs' feedback for this event. */
    void begin (const std::array<const float*, 2>& segment, int segmentLength, int length, bool isTail, float pitchSemitones,
                float feedback, const std::array<float*, 2>& outputs) noexcept;

    /** Work that must be done before the event's first sample plays: samples rendered, then a riser's
        samples read backwards (pairs turned round, without a sweep). */
    int workLeft() const noexcept { return (length - renderedCount) + (backwardsWork() - backwardsDone); }

    /** Does up to `units` of that work. */
    void advance (int units) noexcept;

    /** Makes samples from..to - 1 of the event's unshaped channels once `workLeft` is 0: only a tail
        with a sweep still reads them then. Pieces must come in order. */
    void readUpTo (int from, int to) noexcept;

private:
    bool sweeps() const noexcept { return pitchSemitones != 0.0f; }
    int backwardsWork() const noexcept { return isTail ? 0 : sweeps() ? length : length / 2; }
    void render (int count) noexcept;
    void readBackwards (int count) noexcept;
    void turnRound (int pairs) noexcept;
    void readForwards (int from, int to) noexcept;
    void readThroughMap (const float* positions, int from, int count) const noexcept;

    SchroederReverb reverb;
    int numChannels = 2;
    std::array<std::vector<float>, 2> renderBuffer; // the reverb's render of the segment, when the map reads it
    std::array<float*, 2> rendered {};              // where the render goes
    std::array<float*, 2> outputs {};               // the event's channels
    std::array<const float*, 2> segment {};
    int segmentLength = 0;
    int length = 0;
    bool isTail = false;
    float pitchSemitones = 0.0f;

    int renderedCount = 0;    // samples of reverb output made
    int backwardsDone = 0;    // a riser's samples read through its map from the end, or pairs turned round
    float positionSum = 0.0f; // the map's running sum where the read stopped
};
