/*
 * Tests MidiSchedule, which turns a MIDI file into events at sample positions for a given rate,
 * hands them out block by block into a MidiBuffer, answers the tempo at a sample and reads files
 * with a text error. A file with a tempo change at 1 s and note events at known times is delivered
 * at two rates and three block sizes, and every event is checked against its expected sample and
 * kind. Further tests cover events past the render's length, simultaneous events on several
 * tracks, tempoAt around changes and read's messages for bad files.
 */
#include "tools/RenderTestSupport.h"
#include "vesk-render/MidiSchedule.h"

#include <gtest/gtest.h>

namespace
{
constexpr int ticksPerQuarter = 960;

/** Two tracks: a tempo map (120 bpm, then 60 bpm from beat 2, i.e. from 1 s) and the notes, with a
    program change and a pitch bend the schedule must drop. Note events land at 0, 0.5, 1, 2 and 3 s. */
juce::MidiFile tempoChangeFile()
{
    // 500000 µs per quarter is 120 bpm; 1000000 is 60 bpm, from tick 1920, two quarters of 0.5 s,
    // that is 1 s.
    juce::MidiMessageSequence tempo;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 2 * ticksPerQuarter);

    juce::MidiMessageSequence notes;
    // At 120 bpm tick 960 is 0.5 s; at 60 bpm after 1 s, tick 2880 is 2 s and tick 3840 is 3 s.
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    notes.addEvent (juce::MidiMessage::programChange (1, 5), 0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), ticksPerQuarter);
    notes.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 2 * ticksPerQuarter);
    notes.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 2 * ticksPerQuarter + 10);
    notes.addEvent (juce::MidiMessage::noteOff (1, 64), 3 * ticksPerQuarter);
    // All-notes-off is a controller message and is expected to arrive, unlike the program change
    // and pitch bend.
    notes.addEvent (juce::MidiMessage::allNotesOff (2), 4 * ticksPerQuarter);
    notes.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (tempo);
    file.addTrack (notes);
    return file;
}

struct Delivered
{
    // Absolute position: the block's start plus the event's offset in that block.
    juce::int64 sample;
    juce::MidiMessage message;
};

/** Everything the schedule delivers when a render asks for it block by block. */
std::vector<Delivered> deliverInBlocks (const MidiSchedule& schedule, juce::int64 length, int blockSize)
{
    std::vector<Delivered> delivered;
    juce::MidiBuffer midi;
    for (juce::int64 start = 0; start < length; start += blockSize)
    {
        // The last block is cut to what remains of the length, so nothing past it is asked for.
        const int numSamples = (int) juce::jmin ((juce::int64) blockSize, length - start);
        // Cleared per block, so each pass reads only that block's events.
        midi.clear();
        schedule.addBlockEvents (midi, start, numSamples);
        for (const auto metadata : midi)
        {
            EXPECT_GE (metadata.samplePosition, 0);
            // Every offset must fall inside its own block.
            EXPECT_LT (metadata.samplePosition, numSamples);
            delivered.push_back ({ start + metadata.samplePosition, metadata.getMessage() });
        }
    }
    return delivered;
}
} // namespace

TEST (MidiSchedule, NoteEventsLandAtTheirTempoMappedSamplesInEveryBlockSize)
{
    // A 44100-sample block at 48000 Hz does not divide a second, so the event at 1 s lands inside
    // a block rather than at its start.
    for (const double sampleRate : { 44100.0, 48000.0 })
        for (const int blockSize : { 1, 512, 44100 })
        {
            const MidiSchedule schedule (tempoChangeFile(), sampleRate);
            // Four seconds, so the all-notes-off at exactly 3 s is inside the render.
            const auto delivered = deliverInBlocks (schedule, (juce::int64) (4 * sampleRate), blockSize);
            const double expectedSeconds[] = { 0.0, 0.5, 1.0, 2.0, 3.0 };
            ASSERT_EQ (delivered.size(), std::size (expectedSeconds)) << sampleRate << " Hz, blocks of " << blockSize;
            for (size_t i = 0; i < delivered.size(); ++i)
                EXPECT_EQ (delivered[i].sample, std::llround (expectedSeconds[i] * sampleRate)) << i;

            EXPECT_TRUE (delivered[0].message.isNoteOn());
            EXPECT_EQ (delivered[0].message.getNoteNumber(), 60);
            EXPECT_TRUE (delivered[1].message.isNoteOff());
            EXPECT_EQ (delivered[2].message.getNoteNumber(), 64);
            EXPECT_TRUE (delivered[3].message.isNoteOff());
            EXPECT_TRUE (delivered[4].message.isAllNotesOff());
        }
}

TEST (MidiSchedule, EventsPastTheRenderAreNotDelivered)
{
    const MidiSchedule schedule (tempoChangeFile(), 48000.0);
    EXPECT_EQ (schedule.size(), 5);
    // The event at 1 s is sample 48000, which a 48000-sample render does not reach.
    EXPECT_EQ (deliverInBlocks (schedule, 48000, 512).size(), 2u); // the first second: one note on and off
}

TEST (MidiSchedule, SimultaneousEventsOfSeveralTracksAllArrive)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    const int chord[] = { 60, 64, 67 };
    for (const int note : chord)
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), ticksPerQuarter);
        file.addTrack (track);
    }
    // Tick 960 at 120 bpm is 0.5 s, sample 24000, for all three notes.
    const MidiSchedule schedule (file, 48000.0); // no tempo event: 120 bpm
    const auto delivered = deliverInBlocks (schedule, 48000, 100);
    ASSERT_EQ (delivered.size(), 3u);
    for (size_t i = 0; i < delivered.size(); ++i)
    {
        EXPECT_EQ (delivered[i].sample, 24000);
        // Simultaneous events arrive in the order of their tracks.
        EXPECT_EQ (delivered[i].message.getNoteNumber(), chord[i]);
    }
}

// The tempo in force at a sample is that of the last change at or before it, wherever the file keeps
// its changes; the last of several at one time wins, as it does for the timing of the notes.
TEST (MidiSchedule, TempoAtEachSampleFollowsTheTempoMap)
{
    juce::MidiFile noTempo;
    noTempo.setTicksPerQuarterNote (ticksPerQuarter);
    noTempo.addTrack ({});

    // 90 bpm from the start, from beat 3 (2 s) 150 and then 100 at the same tick, in the notes' track.
    juce::MidiFile changesInTheNotes;
    changesInTheNotes.setTicksPerQuarterNote (ticksPerQuarter);
    juce::MidiMessageSequence track;
    // 666667 µs per quarter puts the change at tick 2880 just after 2 s: 3 × 0.666667 s is
    // 2.000001 s, sample 96000.048, so samples 95999 and 96001 fall on either side without relying
    // on rounding.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (666667), 0);
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), ticksPerQuarter);
    track.addEvent (juce::MidiMessage::tempoMetaEvent (400000), 3 * ticksPerQuarter);
    track.addEvent (juce::MidiMessage::tempoMetaEvent (600000), 3 * ticksPerQuarter);
    changesInTheNotes.addTrack (track);

    struct Case
    {
        const char* name;
        juce::MidiFile file;
        juce::int64 sample;
        double bpm;
    };
    const Case cases[] = {
        { "before the change to 60", tempoChangeFile(), 0, 120.0 },
        { "the sample before the change", tempoChangeFile(), 47999, 120.0 },
        { "the change's own sample", tempoChangeFile(), 48000, 60.0 },
        { "long after the change", tempoChangeFile(), 100 * 48000, 60.0 },
        { "a file without tempo events", noTempo, 0, 120.0 },
        { "a file without tempo events, later", noTempo, 5 * 48000, 120.0 },
        { "a change at the start of a notes track", changesInTheNotes, 95999, 60000000.0 / 666667 },
        { "the last of two changes at one tick", changesInTheNotes, 96001, 100.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (MidiSchedule (c.file, 48000.0).tempoAt (c.sample), c.bpm) << c.name;
}

TEST (MidiSchedule, ReadsFilesAndNamesWhatIsWrongWithBadOnes)
{
    RenderTestSupport::ScratchFolder scratch;
    const auto midiFile = scratch.file ("song.mid");
    {
        juce::FileOutputStream stream (midiFile);
        ASSERT_TRUE (tempoChangeFile().writeTo (stream));
    }
    scratch.file ("notes.txt").replaceWithText ("C E G");

    juce::MidiFile read;
    // An empty string means the file was read.
    EXPECT_EQ (MidiSchedule::read (midiFile, read), "");
    EXPECT_EQ (MidiSchedule (read, 48000.0).size(), 5);

    EXPECT_EQ (MidiSchedule::read (scratch.file ("missing.mid"), read), "no such file");
    EXPECT_EQ (MidiSchedule::read (scratch.folder(), read), "is a directory, not a file");
    EXPECT_EQ (MidiSchedule::read (scratch.file ("notes.txt"), read), "not a standard MIDI file");
}
