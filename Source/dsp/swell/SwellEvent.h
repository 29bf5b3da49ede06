#pragma once

#include "dsp/DspMath.h"

#include <array>
#include <vector>

/** One swell in an event slot: idle, pending (counting down to its first output sample) or playing.
    Its samples are made over the blocks before they play; those before `ready` are final. */
struct SwellEvent
{
    bool active = false;
    int startDelay = DspMath::idleStartDelay; // samples from the current block's start to the first output sample
    int length = 0;                           // rendered samples per channel
    int position = 0;                         // next sample to play
    int capacity = 0;                         // allocated samples per channel
    int ready = 0;                            // samples per channel that are final
    std::array<std::vector<float>, 2> samples;

    bool isIdle() const noexcept { return ! active && startDelay == DspMath::idleStartDelay; }

    void makeIdle() noexcept
    {
        active = false;
        startDelay = DspMath::idleStartDelay;
    }
};
