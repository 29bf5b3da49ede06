#pragma once

#include <algorithm>
#include <array>

/** The swell event's band target (the difference of two one-pole lowpasses) and colour lowpass (two
    one-poles whose coefficient moves linearly from dark to open over a riser, and from open to dark
    over a tail), run in place over up to four channels at once: those of a hit's riser and tail.

    Every channel starts from silent filters. A one-pole is a feedback loop that waits on its own last
    output, so one channel alone leaves the processor idle most of the time; four channels go through
    as the lanes of one vector, each with exactly the arithmetic it would have alone. */
struct EventFilter
{
    static constexpr int maxLanes = 4;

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

    void run (const std::array<Lane, maxLanes>& lanes) const noexcept
    {
        if (banded && coloured)
            runLanes<true, true> (lanes);
        else if (banded)
            runLanes<true, false> (lanes);
        else if (coloured)
            runLanes<false, true> (lanes);
    }

private:
    using Vector = std::array<float, maxLanes>;

    /** The lanes go through in short chunks, interleaved into a local block so that each sample of
        every lane is one vector; unused lanes and the ends of shorter lanes carry silence. */
    template <bool banded, bool coloured>
    void runLanes (const std::array<Lane, maxLanes>& lanes) const noexcept
    {
        constexpr int chunkLength = 64;

        // The colour sweep's progress over lane l is i / span[l]; w is progress for a riser and
        // 1 - progress for a tail, written as base + sign x progress, which rounds the same.
        Vector span {}, base {}, sign {};
        int longest = 0;
        for (size_t l = 0; l < lanes.size(); ++l)
        {
            span[l] = static_cast<float> (std::max (lanes[l].length - 1, 1));
            base[l] = lanes[l].isTail ? 1.0f : 0.0f;
            sign[l] = lanes[l].isTail ? -1.0f : 1.0f;
            longest = std::max (longest, lanes[l].length);
        }

        Vector bandHighState {}, bandLowState {}, colourFirstState {}, colourSecondState {};
        alignas (16) std::array<Vector, chunkLength> chunk;
        for (int start = 0; start < longest; start += chunkLength)
        {
            const int n = std::min (chunkLength, longest - start);
            for (size_t l = 0; l < lanes.size(); ++l)
            {
                const int count = inChunk (lanes[l], start, n);
                for (int i = 0; i < count; ++i)
                    chunk[(size_t) i][l] = lanes[l].samples[start + i];
                for (int i = count; i < n; ++i)
                    chunk[(size_t) i][l] = 0.0f;
            }

            for (int i = 0; i < n; ++i)
            {
                Vector& x = chunk[(size_t) i];
                if constexpr (banded)
                    for (size_t l = 0; l < x.size(); ++l)
                    {
                        float& u = bandHighState[l];
                        float& v = bandLowState[l];
                        u = u + (x[l] - u) * bandHigh;
                        v = v + (u - v) * bandLow;
                        x[l] = u - v;
                    }
                if constexpr (coloured)
                {
                    const float position = static_cast<float> (start + i);
                    for (size_t l = 0; l < x.size(); ++l)
                    {
                        const float w = base[l] + sign[l] * (position / span[l]);
                        const float c = colourStart + w * (colourOpen - colourStart);
                        float& u = colourFirstState[l];
                        float& v = colourSecondState[l];
                        u = u + (x[l] - u) * c;
                        v = v + (u - v) * c;
                        x[l] = v;
                    }
                }
            }

            for (size_t l = 0; l < lanes.size(); ++l)
            {
                const int count = inChunk (lanes[l], start, n);
                for (int i = 0; i < count; ++i)
                    lanes[l].samples[start + i] = chunk[(size_t) i][l];
            }
        }
    }

    /** How many of the chunk's n samples from `start` on belong to the lane. */
    static int inChunk (const Lane& lane, int start, int n) noexcept { return std::max (0, std::min (n, lane.length - start)); }
};
