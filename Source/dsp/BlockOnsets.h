#pragma once

#include "dsp/OnsetDetector.h"
#include "dsp/TriggerValues.h"

#include <array>

/** The onsets found in the block just processed, with what each module made of them, for tools that
    report the hits (vesk-render's hit report). Fixed storage, filled on the audio thread without
    allocating or locking; read on that same thread between blocks, as an offline renderer does. */
struct BlockOnsets
{
    struct Onset
    {
        int position;       // the hit's peak, in samples from the block's first input sample (negative: an earlier block)
        OnsetRecord record; // what the detector measured
        bool swellFired;    // the Reverse Swell rendered an event for it (after its probability roll)
        bool shapeFired;    // the Volume Shape started a voice for it
    };

    /** The detector finds at most one onset per analysis hop, so a block of up to this many samples
        never loses one; vesk-render's blocks are never longer. */
    static constexpr int longestCompleteBlock = 65536;
    static constexpr int capacity = longestCompleteBlock / OnsetDetector::hopSize + 1;

    void clear() noexcept { count = 0; }

    /** Records an onset; one past the capacity (only in a longer block from a host) is left out. */
    void add (const Onset& onset) noexcept
    {
        if (count < capacity)
            onsets[(size_t) count++] = onset;
    }

    std::array<Onset, capacity> onsets {};
    int count = 0;
};
