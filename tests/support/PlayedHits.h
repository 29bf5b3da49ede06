#pragma once

#include "support/ProcessorHarness.h"

#include <vector>

/** Plays `count` hits through the harness's processor: single-sample clicks, each followed by a quarter
    second of silence (more than the default "minInterval" of 100 ms), so that at the default trigger
    settings every click is a hit of its own, counted by the time the call returns. */
inline void playHits (ProcessorHarness& harness, int count)
{
    std::vector<float> hit ((size_t) (harness.sampleRate / 4.0), 0.0f);
    hit[0] = 0.9f;
    for (int played = 0; played < count; ++played)
        harness.renderMono (hit);
}
