#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Real recorded drum hits (Debian's hydrogen-drumkits) assembled into a pattern with known hit
    positions, for tests and benchmarks that need real transients rather than synthetic clicks. */
struct DrumLoop
{
    enum class Drum { kick, snare, hat };

    struct Hit
    {
        Drum drum;
        int position; // sample index where the recorded hit starts
    };

    juce::AudioBuffer<float> audio; // stereo
    std::vector<Hit> hits;

    /** A simple rock pattern at `bpm`: kick on beats 1 and 3, snare on 2 and 4, a hat on every
        eighth note, repeated for `seconds`. Hats are `hatGain` times their recorded level. */
    static DrumLoop rockPattern (double sampleRate, double seconds, double bpm = 100.0, float hatGain = 0.5f);

    /** Single hits, each followed by silence, at the given positions. */
    static DrumLoop singleHits (double sampleRate, const std::vector<Hit>& hits, int length);

    /** `count` snares 90 ms apart, then 90 ms of silence: hits faster than events end, so that every
        event slot stays busy. */
    static DrumLoop fastSnares (double sampleRate, int count);

    /** Channel-major copy, as the harnesses take it. */
    std::vector<std::vector<float>> channels() const;

    /** True when the drum kit is installed. */
    static bool isAvailable();
};
