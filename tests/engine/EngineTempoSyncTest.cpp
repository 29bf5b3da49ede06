// Lengths in note values: each hit's Volume Shape lasts the note value at the tempo followed when it
// starts (the host's last usable tempo, or "ownTempo"), kept in the module's range.
#include "engine/EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 480;

int noteValueIndex (const char* text)
{
    for (int i = 0; i < (int) std::size (NoteValues::syncNames); ++i)
        if (juce::String (NoteValues::syncNames[i]) == text)
            return i;
    ADD_FAILURE() << "no note value " << text;
    return 0;
}

/** The samples a length in milliseconds lasts, as a host would count them. */
int samplesOf (double milliseconds) { return (int) std::lround (milliseconds * rate / 1000.0); }

/** Plays a steady 0.5 with a note-on at each of `hits` (input samples), the shape "Fade Out" synced to
    `noteValue`, each block given the tempo `tempoAt` returns for its first sample; returns how long
    each hit's shape lasted: "Fade Out" ends near silence and the gain comes back to exactly 1 when
    the voice ends. */
std::vector<int> shapeLengths (const char* noteValue, const std::vector<int>& hits, const std::function<double (int)>& tempoAt, float ownTempo = 120.0f)
{
    EngineHarness h (rate, 1, block);
    h.parameters.set<TriggerParameters::source> ((float) TriggerParameters::sourceMidi);
    h.parameters.set<SwellParameters::enable> (0.0f);
    h.parameters.set<ShapeParameters::templateChoice> (3.0f); // "Fade Out"
    h.parameters.set<ShapeParameters::sync> ((float) noteValueIndex (noteValue));
    h.parameters.set<ProcessorParameters::ownTempo> (ownTempo);
    h.prepare (EngineHarness::lowLatency);
    const int latency = h.telemetry().latencySamples.load();
    const int length = hits.back() + 200000;

    std::vector<float> output;
    juce::AudioBuffer<float> audio (1, block);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += block)
    {
        audio.clear();
        juce::FloatVectorOperations::fill (audio.getWritePointer (0), 0.5f, block);
        midi.clear();
        for (const int at : hits)
            if (at >= start && at < start + block)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), at - start);
        h.hostBpm = tempoAt (start);
        h.process (audio, midi);
        output.insert (output.end(), audio.getReadPointer (0), audio.getReadPointer (0) + block);
    }

    std::vector<int> lengths;
    for (size_t i = 0; i < hits.size(); ++i)
    {
        // The last sample the shape moved before the next hit (or the end).
        const int from = hits[i] + latency, to = i + 1 < hits.size() ? hits[i + 1] + latency : (int) output.size();
        int last = -1;
        for (int t = from; t < to; ++t)
        {
            if (! std::isfinite (output[(size_t) t]))
                ADD_FAILURE() << "a non-finite sample at " << t;
            if (output[(size_t) t] != 0.5f)
                last = t;
        }
        lengths.push_back (last < 0 ? 0 : last + 1 - from);
    }
    return lengths;
}

std::function<double (int)> steady (double bpm)
{
    return [bpm] (int) { return bpm; };
}
} // namespace

TEST (EngineTempoSync, AShapeLastsItsNoteValueAtTheHostsTempoWithinItsRange)
{
    struct Case
    {
        const char* noteValue;
        double bpm;
        double milliseconds; // the note value at the tempo, kept in 50..2000 ms
    };
    const Case cases[] = {
        { "1/8", 120.0, 250.0 },         { "1/8", 60.0, 500.0 },          { "1/8", 174.0, 30000.0 / 174.0 },
        { "1/4 T", 120.0, 1000.0 / 3.0 }, { "1/16 D", 174.0, 22500.0 / 174.0 }, { "1/2 D", 120.0, 1500.0 },
        { "1/1", 60.0, 2000.0 },         { "1/32", 174.0, 50.0 }, // 4 s and 43 ms, held to the range
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.noteValue << " at " << c.bpm << " BPM");
        EXPECT_EQ (shapeLengths (c.noteValue, { 1000, 150000 }, steady (c.bpm)), std::vector<int> (2, samplesOf (c.milliseconds)));
    }
}

// A tempo change applies from the next hit; a host that gives the tempo once (as JUCE's LV2 wrapper
// passes it on) or gives nonsense in between keeps the last usable one; with none ever, "ownTempo".
TEST (EngineTempoSync, TheTempoFollowedIsTheLastUsableOneTheHostGaveOrTheOwnTempo)
{
    const std::vector<int> hits { 1000, 100000, 200000 };
    const auto eighthAt = [] (double bpm) { return samplesOf (30000.0 / bpm); };
    struct Case
    {
        const char* name;
        std::function<double (int)> tempoAt;
        std::vector<int> expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { "120, then 60 from the block after the first hit", [] (int start) { return start < 1440 ? 120.0 : 60.0; },
          { eighthAt (120.0), eighthAt (60.0), eighthAt (60.0) } },
        { "a tempo in the first block only", [] (int start) { return start == 0 ? 174.0 : 0.0; }, std::vector<int> (3, eighthAt (174.0)) },
        { "nonsense between usable tempi",
          [nan] (int start) { return start < 50000 ? 90.0 : start < 150000 ? (start / block % 4 == 0 ? nan : start / block % 4 == 1 ? -5.0 : 1.0e6) : 150.0; },
          { eighthAt (90.0), eighthAt (90.0), eighthAt (150.0) } },
        { "no tempo ever", steady (0.0), std::vector<int> (3, eighthAt (93.5)) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (shapeLengths ("1/8", hits, c.tempoAt, 93.5f), c.expected);
    }
}

// "Off" leaves the length in milliseconds, whatever the tempo.
TEST (EngineTempoSync, OffKeepsTheLengthInMilliseconds)
{
    EXPECT_EQ (shapeLengths ("Off", { 1000 }, steady (174.0)), std::vector<int> { samplesOf (ShapeParameters::length.defaultValue) });
}
