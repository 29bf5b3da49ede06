#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** A host's play head: a position with a tempo or without one, or no position at all (as JUCE's LV2
    wrapper gives in blocks that carry no position message). */
struct TempoPlayHead : juce::AudioPlayHead
{
    explicit TempoPlayHead (std::optional<double> tempo) : bpm (tempo) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! givesPosition)
            return {};
        PositionInfo position;
        if (bpm.has_value())
            position.setBpm (*bpm);
        return position;
    }

    std::optional<double> bpm;
    bool givesPosition = true;
};
