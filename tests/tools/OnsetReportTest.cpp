// vesk-render's hit report, run as a program on a loop of real recorded drums.
#include "dsp/OnsetDetector.h"
#include "support/DrumLoop.h"
#include "tools/RenderTestSupport.h"
#include "vesk-render/OnsetReport.h"

#include <gtest/gtest.h>

using namespace RenderTestSupport;

namespace
{
constexpr double rate = 48000.0;

struct ReportRow
{
    double seconds;
    float strength, loudness, brightness;
    bool swellFired, shapeFired;
};

struct ParsedReport
{
    juce::String header;
    std::vector<ReportRow> rows;
    bool wellFormed = true;
};

ParsedReport parseReport (const juce::File& file)
{
    ParsedReport report;
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    report.header = lines[0];
    for (int i = 1; i < lines.size(); ++i)
    {
        if (lines[i].isEmpty() && i == lines.size() - 1)
            continue;
        juce::StringArray fields;
        fields.addTokens (lines[i], ",", "");
        const bool flagsValid = (fields[4] == "0" || fields[4] == "1") && (fields[5] == "0" || fields[5] == "1");
        report.wellFormed = report.wellFormed && fields.size() == 6 && flagsValid;
        report.rows.push_back ({ fields[0].getDoubleValue(), fields[1].getFloatValue(), fields[2].getFloatValue(), fields[3].getFloatValue(),
                                 fields[4] == "1", fields[5] == "1" });
    }
    return report;
}

juce::StringArray words (std::initializer_list<juce::String> list)
{
    juce::StringArray result;
    for (const auto& word : list)
        result.add (word);
    return result;
}

/** The number before `label` in vesk-render's summary line ("... 12 swell events, ..."). */
int summaryCount (const juce::String& summary, const juce::String& label)
{
    return summary.upToFirstOccurrenceOf (" " + label, false, false).fromLastOccurrenceOf (" ", false, false).getIntValue();
}

class HitReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! DrumLoop::isAvailable())
            GTEST_SKIP() << "drum kit not installed";
        ASSERT_TRUE (writeAudio (scratch.file ("loop.wav"), loop.audio, rate));
    }

    CommandResult run (const juce::StringArray& arguments)
    {
        const auto result = runVeskRender (arguments, scratch.folder());
        EXPECT_EQ (result.exitCode, 0) << arguments.joinIntoString (" ") << "\n" << result.err;
        return result;
    }

    /** The positions of the loop's hits of the given kinds. */
    std::vector<int> positionsOf (std::initializer_list<DrumLoop::Drum> drums) const
    {
        std::vector<int> positions;
        for (const auto& hit : loop.hits)
            if (std::find (drums.begin(), drums.end(), hit.drum) != drums.end())
                positions.push_back (hit.position);
        return positions;
    }

    /** Each row lies at the peak of its hit: not before the recorded hit starts, and no later than
        the kick's slow attack (about 5.6 ms) plus two analysis hops. */
    void expectRowsAtHits (const ParsedReport& report, const std::vector<int>& hits)
    {
        ASSERT_EQ (report.rows.size(), hits.size());
        for (size_t n = 0; n < hits.size(); ++n)
        {
            const double sample = report.rows[n].seconds * rate;
            EXPECT_GE (sample, hits[n] - 0.5) << "hit " << n;
            EXPECT_LT (sample, hits[n] + 0.0056 * rate + 2 * OnsetDetector::hopSize) << "hit " << n;
            for (float measure : { report.rows[n].strength, report.rows[n].loudness, report.rows[n].brightness })
            {
                EXPECT_GE (measure, 0.0f);
                EXPECT_LE (measure, 1.0f);
            }
        }
    }

    ScratchFolder scratch;
    DrumLoop loop = DrumLoop::isAvailable() ? DrumLoop::rockPattern (rate, 6.0) : DrumLoop {};
};
} // namespace

TEST_F (HitReport, OneRowPerRecordedHitAtItsPlaceInTheInputWithNoAudioWritten)
{
    run (words ({ "loop.wav", "--onsets", "hits.csv", "--seed", "1", "--quiet" }));
    EXPECT_EQ (scratch.contents(), juce::StringArray ({ "hits.csv", "loop.wav" })) << "no audio written, no temporary left";

    const auto report = parseReport (scratch.file ("hits.csv"));
    EXPECT_EQ (report.header, OnsetReport::header);
    EXPECT_TRUE (report.wellFormed);
    // Every eighth note has a hat; the kicks and snares share those steps.
    expectRowsAtHits (report, positionsOf ({ DrumLoop::Drum::hat }));
}

TEST_F (HitReport, SettingsReachTheReport)
{
    // Only the low band, and only hits as loud as the loudest so far: the kicks and snares.
    run (words ({ "loop.wav", "--onsets", "low.csv", "--set", "threshold=0", "--set", "hiHz=150", "--quiet" }));
    expectRowsAtHits (parseReport (scratch.file ("low.csv")), positionsOf ({ DrumLoop::Drum::kick, DrumLoop::Drum::snare }));

    // A factory preset's band ("Kick Pumper": 20-150 Hz) with its threshold lowered to catch every kick and snare too.
    run (words ({ "loop.wav", "--onsets", "kick.csv", "--preset", "Kick Pumper", "--set", "threshold=0", "--quiet" }));
    const auto kickPumper = parseReport (scratch.file ("kick.csv"));
    expectRowsAtHits (kickPumper, positionsOf ({ DrumLoop::Drum::kick, DrumLoop::Drum::snare }));
    for (const auto& row : kickPumper.rows)
        EXPECT_FALSE (row.swellFired) << "\"Kick Pumper\" turns the Reverse Swell off";
}

TEST_F (HitReport, FiringMatchesTheRenderAndNeitherBlocksNorCompensationMoveTheHits)
{
    const auto options = words ({ "--seed", "5", "--set", "probability=0.5" });
    auto withAudio = words ({ "loop.wav", "out.wav", "--onsets", "a.csv", "--block", "64" });
    withAudio.addArray (options);
    const auto summary = run (withAudio).out;

    auto reportOnly = words ({ "loop.wav", "--onsets", "b.csv", "--block", "4096", "--no-compensation" });
    reportOnly.addArray (options);
    run (reportOnly);
    EXPECT_EQ (scratch.file ("a.csv").loadFileAsString(), scratch.file ("b.csv").loadFileAsString());

    const auto report = parseReport (scratch.file ("a.csv"));
    int swells = 0, shapes = 0;
    for (const auto& row : report.rows)
    {
        swells += row.swellFired ? 1 : 0;
        shapes += row.shapeFired ? 1 : 0;
    }
    EXPECT_EQ ((int) report.rows.size(), summaryCount (summary, "onsets detected"));
    EXPECT_EQ (swells, summaryCount (summary, "swell events")) << summary; // one riser per fired hit
    EXPECT_EQ (shapes, summaryCount (summary, "Volume Shape voices")) << summary;
    EXPECT_GT (swells, 0);
    EXPECT_LT (swells, (int) report.rows.size()) << "at probability 0.5 some hits must not fire";

    // The report changes nothing in the audio.
    auto audioOnly = words ({ "loop.wav", "plain.wav", "--block", "64" });
    audioOnly.addArray (options);
    run (audioOnly);
    juce::MemoryBlock withReport, plain;
    scratch.file ("out.wav").loadFileAsData (withReport);
    scratch.file ("plain.wav").loadFileAsData (plain);
    EXPECT_EQ (withReport, plain);
}
