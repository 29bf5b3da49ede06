#pragma once

#include "dsp/DspMath.h"

#include <algorithm>
#include <array>

/** The swell event's band target (the difference of two one-pole lowpasses) and colour lowpass (two
    one-poles whose coefficient moves linearly from dark to open over a riser, and from open to dark
    over a tail), run in place over up to four channels at once: those of a hit's riser and tail.

    Every channel starts from silent filters. A one-pole is a feedback loop that waits on its own last
    output, so one channel alone leaves the processor idle most of the time; four channels go through
    as the lanes of one vector, each with exactly the arithmetic it would have alone, and moving the
    samples in and out of the vector costs nothing while the loops wait. */
struct EventFilter
{
    static constexpr int maxLanes = 4;

    /** One channel of an event. Samples are read (never written) up to the longest lane's length,
        so an unused lane may share another lane's samples with a length of 0. */
    struct Lane
    {
        float* samples = nullptr;
        int length = 0;
        bool isTail = false;
    };

    bool banded = false;
    float bandHigh = 0.0f, bandLow = 0.0f; // band target coefficients
    bool coloured = false;
    float colourStart = 0.0f, colourOpen = 0.0f; // colour coefficient at a riser's start and when open

    /** The filters' memories and each lane's sweep, carried from one piece of the lanes to the next. */
    struct State
    {
        std::array<float*, maxLanes> samples {};
        DspMath::Float4 span {}, base {}, sign {};
        DspMath::Float4 bandHighState {}, bandLowState {}, colourFirstState {}, colourSecondState {};
    };

    /** Silent filters at the start of the lanes. */
    static State start (const std::array<Lane, maxLanes>& lanes) noexcept
    {
        // The colour sweep's progress over lane l is i / span[l]; w is progress for a riser and
        // 1 - progress for a tail, written as base + sign x progress, which rounds the same.
        State state;
        for (int l = 0; l < maxLanes; ++l)
        {
            const auto& lane = lanes[(size_t) l];
            state.samples[(size_t) l] = lane.samples;
            state.span[l] = static_cast<float> (std::max (lane.length - 1, 1));
            state.base[l] = lane.isTail ? 1.0f : 0.0f;
            state.sign[l] = lane.isTail ? -1.0f : 1.0f;
        }
        return state;
    }

    bool changesSamples() const noexcept { return banded || coloured; }

    /** Samples from..to - 1 of every lane through the filters, continuing from `state`; the first
        `written` lanes (1 to 4) keep them. Pieces in order give the samples of one pass. */
    void process (State& state, int written, int from, int to) const noexcept
    {
        if (! changesSamples() || to <= from)
            return;
        switch (written)
        {
            case 1: runSamples<1> (state, from, to); break;
            case 2: runSamples<2> (state, from, to); break;
            case 3: runSamples<3> (state, from, to); break;
            default: runSamples<4> (state, from, to); break;
        }
    }

    void run (std::array<Lane, maxLanes> lanes) const noexcept
    {
        if (! changesSamples())
            return;

        // Longest first: past the end of each shorter lane, the lanes still written are the first ones.
        std::sort (lanes.begin(), lanes.end(), [] (const Lane& a, const Lane& b) { return a.length > b.length; });

        State state = start (lanes);
        int done = 0;
        for (int written = maxLanes; written > 0; --written)
        {
            const int end = lanes[(size_t) written - 1].length; // where lane `written - 1` ends
            if (end <= done)
                continue;
            process (state, written, done, end);
            done = end;
        }
    }

private:
    using Vector = DspMath::Float4;
    static_assert (sizeof (Vector) == maxLanes * sizeof (float));

    template <int written>
    void runSamples (State& s, int from, int to) const noexcept
    {
        if (banded && coloured)
            runSamples<written, true, true> (s, from, to);
        else if (banded)
            runSamples<written, true, false> (s, from, to);
        else
            runSamples<written, false, true> (s, from, to);
    }

    /** Samples from..to - 1 of every lane through the filters; the first `written` lanes keep them. */
    template <int written, bool isBanded, bool isColoured>
    void runSamples (State& s, int from, int to) const noexcept
    {
        const auto& p = s.samples;
        for (int i = from; i < to; ++i)
        {
            Vector x { p[0][i], p[1][i], p[2][i], p[3][i] };
            if constexpr (isBanded)
            {
                Vector& u = s.bandHighState;
                Vector& v = s.bandLowState;
                u = u + (x - u) * bandHigh;
                v = v + (u - v) * bandLow;
                x = u - v;
            }
            if constexpr (isColoured)
            {
                const Vector w = s.base + s.sign * (static_cast<float> (i) / s.span);
                const Vector c = colourStart + w * (colourOpen - colourStart);
                Vector& u = s.colourFirstState;
                Vector& v = s.colourSecondState;
                u = u + (x - u) * c;
                v = v + (u - v) * c;
                x = v;
            }
            for (int l = 0; l < written; ++l)
                p[(size_t) l][i] = x[l];
        }
    }
};
