#pragma once

#include "dsp/BlockOnsets.h"

#include <atomic>
#include <cstdint>

/** What the engine reports while it runs, for the editor's meters and marks, hosts' latency and the
    renderer's reports. The engine writes it; everyone else reads it. */
struct EngineTelemetry
{
    // Peak levels with a slow decay, updated every block that is not bypassed.
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> outputLevel { 0.0f };
    /** The key input's peak level, decaying as the others; 0 while no key arrives. */
    std::atomic<float> keyLevel { 0.0f };
    /** Whether the last block processed came with a key covering it (the host offers the key bus,
        has it enabled and hands over its samples). */
    std::atomic<bool> keyArrived { false };

    // Running counts of hits: all of them, and those heard while each module was on (they wrap).
    std::atomic<int> onsetCount { 0 };
    std::atomic<int> swellOnsetCount { 0 };
    std::atomic<int> shapeOnsetCount { 0 };

    // Running counts of swell events rendered and volume-shape voices started (64 bits: no session
    // overflows them).
    std::atomic<std::int64_t> swellEventsBuilt { 0 };
    std::atomic<std::int64_t> shapeVoicesStarted { 0 };

    /** The look-ahead delay in samples, as reported to the host (set through VeskEngine::setLatency). */
    std::atomic<int> latencySamples { 0 };
    /** How many blocks have come through, bypassed or not (it wraps): whether audio runs at all. */
    std::atomic<std::uint32_t> blocksProcessed { 0 };

    /** The tempo synced lengths follow, in BPM: the host's last usable one, or "ownTempo" while the
        host has given none (then tempoFromHost is false). */
    std::atomic<double> tempoBpm { 120.0 };
    std::atomic<bool> tempoFromHost { false };

    /** The rate of the last prepare (0 before the first): turns latencySamples into time. */
    std::atomic<double> preparedSampleRate { 0.0 };

    /** The onsets of the last block processed (none while bypassed); read between blocks on the
        thread that runs processBlock. */
    BlockOnsets blockOnsets;
};
