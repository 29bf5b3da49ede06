#pragma once

#include "dsp/BlockOnsets.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The hit report of a render: every onset the detector found, with its time in the input's timeline
    (the look-ahead removed), what the detector measured and whether each module fired for it. */
class OnsetReport
{
public:
    struct Row
    {
        double seconds;
        OnsetRecord record;
        bool swellFired;
        bool shapeFired;
    };

    static constexpr const char* header = "time_s,strength,loudness,brightness,swell_fired,shape_fired";

    /** Takes the onsets of the block whose first input sample is `blockStart` (in the input's samples). */
    void addBlock (const BlockOnsets& onsets, juce::int64 blockStart, double sampleRate);

    const std::vector<Row>& rows() const noexcept { return reportRows; }

    /** The header line, then one line per onset in time order: seconds to the microsecond, the three
        measures to four decimals, each module's firing as 1 or 0. */
    juce::String csv() const;

private:
    std::vector<Row> reportRows;
};
