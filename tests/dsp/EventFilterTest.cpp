/*
 * Checks that EventFilter::run, which filters up to maxLanes lanes in one call, leaves each lane
 * exactly as a plain one-channel reference would, down to the bit. filteredAlone is that
 * reference. It has an optional band stage, two one-pole smoothers whose difference is kept, and
 * an optional colour stage, two cascaded one-pole smoothers whose coefficient glides between
 * colourStart and colourOpen. The test fills random channels longer than any lane, runs all lanes
 * at once, and compares each whole channel, including the samples past its lane.
 */
#include "dsp/EventFilter.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <vector>

namespace
{
/** One channel through the filters, sample by sample: what every lane must give. */
std::vector<float> filteredAlone (const EventFilter& f, std::vector<float> x, bool isTail)
{
    // The divisor makes the last sample reach a progress of 1; the floor of 1 keeps a one-sample
    // lane from dividing by zero and gives its only sample a progress of 0.
    const float span = static_cast<float> (std::max ((int) x.size() - 1, 1));
    float bandHigh = 0.0f, bandLow = 0.0f, colourFirst = 0.0f, colourSecond = 0.0f;
    for (size_t i = 0; i < x.size(); ++i)
    {
        float y = x[i];
        if (f.banded)
        {
            // bandHigh follows the input, bandLow follows bandHigh more slowly, and their
            // difference keeps what the slower one has not caught up with.
            bandHigh = bandHigh + (y - bandHigh) * f.bandHigh;
            bandLow = bandLow + (bandHigh - bandLow) * f.bandLow;
            y = bandHigh - bandLow;
        }
        if (f.coloured)
        {
            // For a riser of 700 samples the span is 699, so c goes from colourStart (0.03) at
            // sample 0 to colourOpen (0.9) at sample 699; a tail runs the same glide backwards.
            const float progress = static_cast<float> (i) / span;
            const float w = isTail ? 1.0f - progress : progress;
            const float c = f.colourStart + w * (f.colourOpen - f.colourStart);
            colourFirst = colourFirst + (y - colourFirst) * c;
            colourSecond = colourSecond + (colourFirst - colourSecond) * c;
            y = colourSecond;
        }
        x[i] = y;
    }
    return x;
}
} // namespace

TEST (EventFilter, EveryLaneIsFilteredExactlyAsItWouldBeAlone)
{
    // Lanes of a riser and a longer tail in every filter combination, in any order, with unused lanes
    // sharing the first lane's samples; nothing past a lane's end may change.
    struct Case
    {
        const char* what;
        // The sign only marks a tail; the absolute value is the lane's length.
        std::vector<int> lengths; // negative: a tail
        bool banded, coloured;
    };
    const Case cases[] = {
        { "stereo riser and longer tail, both filters", { 700, 700, -1500, -1500 }, true, true },
        { "tail first, band only", { -1500, -1500, 700, 700 }, true, false },
        { "colour only, equal lengths", { 900, 900, -900, -900 }, false, true },
        { "mono pair", { 333, -1000 }, true, true },
        { "one stereo tail", { -1200, -1200 }, false, true },
        { "one mono riser of one sample", { 1 }, true, true },
        { "neither filter", { 500, -500 }, false, false },
    };

    juce::Random random (5);
    for (const auto& c : cases)
    {
        EventFilter filter;
        filter.banded = c.banded;
        filter.bandHigh = 0.6f;
        filter.bandLow = 0.004f;
        filter.coloured = c.coloured;
        filter.colourStart = 0.03f;
        filter.colourOpen = 0.9f;

        // Every lane's samples reach past the longest lane's end: the filter may read that far.
        int longest = 0;
        for (int length : c.lengths)
            longest = std::max (longest, std::abs (length));
        std::vector<std::vector<float>> channels, expected;
        std::array<EventFilter::Lane, EventFilter::maxLanes> lanes;
        for (size_t l = 0; l < c.lengths.size(); ++l)
        {
            const int length = std::abs (c.lengths[l]);
            // Each channel runs 64 samples past the longest lane, so samples beyond a lane's end
            // exist and can be checked for change.
            std::vector<float> x ((size_t) longest + 64);
            for (auto& sample : x)
                sample = 2.0f * random.nextFloat() - 1.0f;
            channels.push_back (x);
            // The expected channel is the first length samples filtered alone, followed by the
            // rest copied unchanged.
            auto inside = filteredAlone (filter, std::vector<float> (x.begin(), x.begin() + length), c.lengths[l] < 0);
            inside.insert (inside.end(), x.begin() + length, x.end());
            expected.push_back (inside);
        }
        // Unused lanes point at channel 0 with length 0, so they must not disturb channel 0's
        // expected result.
        for (size_t l = 0; l < lanes.size(); ++l)
            lanes[l] = l < channels.size() ? EventFilter::Lane { channels[l].data(), std::abs (c.lengths[l]), c.lengths[l] < 0 }
                                           : EventFilter::Lane { channels[0].data(), 0, false };

        filter.run (lanes);
        // The channels are compared with ==, which requires exact equality rather than a
        // tolerance.
        for (size_t l = 0; l < channels.size(); ++l)
            EXPECT_TRUE (channels[l] == expected[l]) << c.what << ", lane " << l;
    }
}
