#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** A host's play head that reports a tempo, or a position without one. */
struct TempoPlayHead : juce::AudioPlayHead
{
    explicit TempoPlayHead (std::optional<double> tempo) : bpm (tempo) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        if (bpm.has_value())
            position.setBpm (*bpm);
        return position;
    }

    std::optional<double> bpm;
};
