/*
 * Gathers onsets block by block into rows with absolute times, then prints them as CSV.
 */
#include "vesk-render/OnsetReport.h"

void OnsetReport::addBlock (const BlockOnsets& onsets, juce::int64 blockStart, double sampleRate)
{
    for (int i = 0; i < onsets.count; ++i)
    {
        const auto& onset = onsets.onsets[(size_t) i];
        // Onset positions are offsets within the block: at 48 kHz, blockStart 96000 plus 240 gives
        // 2.005 s.
        reportRows.push_back ({ (double) (blockStart + onset.position) / sampleRate, onset.record, onset.swellFired, onset.shapeFired });
    }
}

juce::String OnsetReport::csv() const
{
    const auto flag = [] (bool fired) { return fired ? "1" : "0"; };
    juce::String text (header);
    text << "\n";
    for (const auto& row : reportRows)
        text << juce::String (row.seconds, 6) << "," << juce::String (row.record.strength, 4) << "," << juce::String (row.record.loudness, 4)
             << "," << juce::String (row.record.brightness, 4) << "," << flag (row.swellFired) << "," << flag (row.shapeFired) << "\n";
    return text;
}
