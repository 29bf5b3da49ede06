#pragma once

#include "curves/CurveModel.h"
#include "dsp/EventFilter.h"

#include <array>

/** The Reverse Swell's shaping stage for one event slot: the engine's output times its levelling
    gain and fades, the swell envelope (read forwards over a riser, backwards over a tail) and the
    hit's depth, then the band target and the colour lowpass. Everything it uses is taken when the
    event is built, the envelope included, so an event keeps the settings of its hit. Samples are
    shaped in order, in pieces of any size, with the same result as one pass. */
class SwellShaper
{
public:
    struct Settings
    {
        bool isTail = false;
        float depth = 1.0f;
        std::array<float, 2> gains { 1.0f, 1.0f }; // the engine's levelling, per channel
        int fade = 0;                              // samples faded in at the start and out at the end
        EventFilter filter;
    };

    /** Starts an event of `length` samples in `outputs` with its hit's envelope table. */
    void begin (const Settings& settings, const CurveTable& envelope, int length, int channels, const std::array<float*, 2>& outputs) noexcept;

    void setGains (const std::array<float, 2>& gains) noexcept { settings.gains = gains; }

    /** Shapes samples from..to - 1 of the event's channels in place. */
    void shape (int from, int to) noexcept;

private:
    Settings settings;
    CurveTable envelopeTable {};
    int length = 0;
    int numChannels = 2;
    std::array<float*, 2> outputs {};
    EventFilter::State filterState;
};
