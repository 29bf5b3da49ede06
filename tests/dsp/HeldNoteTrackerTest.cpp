/*
 * Checks that HeldNoteTracker keeps one held flag for each of the 128 note numbers as MIDI buffers
 * are scanned. Each test fills a buffer, either through the local scan helper or from raw bytes,
 * hands it to the tracker's scan, then compares every flag with a predicate through expectHeld.
 * Flags persist between scans, so later scans in a test start from the state the earlier ones
 * left. Note-ons, note-offs, the two release-all controllers, releaseAll, malformed and
 * out-of-range events and allocation while scanning are each covered.
 */
#include "AwkwardMidi.h"

#include "dsp/HeldNoteTracker.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
// Events go in at positions 0, 1, 2 and so on, so the buffer keeps them in the order listed and
// the tracker meets them in that order.
void scan (HeldNoteTracker& tracker, std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer midi;
    int position = 0;
    for (const auto& m : messages)
        midi.addEvent (m, position++);
    tracker.scan (midi);
}

/** Every note is held exactly when `isHeld` says so. */
template <typename Predicate>
void expectHeld (const HeldNoteTracker& tracker, Predicate isHeld)
{
    // All 128 notes are checked, so a flag set anywhere it should not be fails the test, not only
    // the notes a case names.
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (tracker.notes()[(size_t) note], isHeld (note)) << "note " << note;
}
} // namespace

TEST (HeldNoteTracker, StartsWithNothingHeld)
{
    HeldNoteTracker tracker;
    expectHeld (tracker, [] (int) { return false; });
}

TEST (HeldNoteTracker, NotesOnAnyChannelAreHeldUntilReleased)
{
    HeldNoteTracker tracker;
    // Channels 1 and 5: flags are kept per note, whatever the channel.
    scan (tracker, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::noteOn (5, 64, (juce::uint8) 90) });
    expectHeld (tracker, [] (int note) { return note == 60 || note == 64; });

    scan (tracker, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0) }); // velocity 0 releases
    expectHeld (tracker, [] (int note) { return note == 64; });
    scan (tracker, { juce::MidiMessage::noteOff (5, 64) });
    expectHeld (tracker, [] (int) { return false; });

    // In order within a block: the last event for a note decides.
    scan (tracker, { juce::MidiMessage::noteOn (2, 48, (juce::uint8) 100), juce::MidiMessage::noteOff (2, 48),
                     juce::MidiMessage::noteOff (3, 50), juce::MidiMessage::noteOn (3, 50, (juce::uint8) 1) });
    // Note 48 ends released by its note-off, while note 50's note-on comes last and holds it;
    // velocity 1 counts as a note-on.
    expectHeld (tracker, [] (int note) { return note == 50; });
}

TEST (HeldNoteTracker, AllNotesOffAndAllSoundOffReleaseEveryNote)
{
    // 120 is All Sound Off and 123 is All Notes Off; each gets a fresh tracker.
    for (int controller : { 120, 123 })
    {
        SCOPED_TRACE (testing::Message() << "controller " << controller);
        HeldNoteTracker tracker;
        scan (tracker, { juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), juce::MidiMessage::noteOn (2, 70, (juce::uint8) 100) });
        // Sent on channel 9, unlike the notes on channels 1 and 2: the release is not limited to
        // the controller's own channel.
        scan (tracker, { juce::MidiMessage::controllerEvent (9, controller, 0) });
        expectHeld (tracker, [] (int) { return false; });
    }

    // Other controllers leave the notes alone.
    HeldNoteTracker tracker;
    scan (tracker, { juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100) });
    // Sustain (64) at full and Reset All Controllers (121) must not release anything.
    scan (tracker, { juce::MidiMessage::controllerEvent (1, 64, 127), juce::MidiMessage::controllerEvent (1, 121, 0) });
    expectHeld (tracker, [] (int note) { return note == 40; });
}

TEST (HeldNoteTracker, ReleaseAllForgetsEveryNote)
{
    HeldNoteTracker tracker;
    // Notes 0 and 127 check both ends of the flag array.
    scan (tracker, { juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100), juce::MidiMessage::noteOn (1, 0, (juce::uint8) 100),
                     juce::MidiMessage::noteOn (1, 127, (juce::uint8) 100) });
    tracker.releaseAll();
    expectHeld (tracker, [] (int) { return false; });
}

// Malformed messages change nothing; SysEx and meta events between notes are skipped.
TEST (HeldNoteTracker, SysExAndMalformedMidiLeaveTheHeldNotesAlone)
{
    const auto midi = awkwardMidi();
    // The fixture's shape is checked first, so a changed fixture fails here rather than as a wrong
    // set of held notes.
    ASSERT_EQ (midi.getNumEvents(), 9);
    auto events = midi.begin();
    std::advance (events, 2);
    ASSERT_EQ ((*events).numBytes, 300); // the buffer holds the long dump whole

    HeldNoteTracker tracker;
    tracker.scan (midi);
    expectHeld (tracker, [] (int note) { return note == 64 || note == 66; });
}

TEST (HeldNoteTracker, NoteBytesOutsideTheMidiRangeAreIgnored)
{
    // Raw events as a host may pass them: data bytes of 128 and more name no note.
    const auto outOfRange = [] (juce::uint8 status)
    {
        juce::MidiBuffer midi;
        for (int note = 128; note < 256; ++note)
        {
            // Raw bytes are used because these note bytes lie outside the range a note number can
            // take.
            const juce::uint8 event[] { status, (juce::uint8) note, 100 };
            midi.addEvent (event, 3, 0);
        }
        return midi;
    };

    HeldNoteTracker tracker;
    auto noteOns = outOfRange (0x90);
    const juce::uint8 validNoteOn[] { 0x91, 61, 100 };
    // A valid note-on, status 0x91 and note 61, placed after the 128 bad ones at sample 0.
    noteOns.addEvent (validNoteOn, 3, 1);
    tracker.scan (noteOns);
    expectHeld (tracker, [] (int note) { return note == 61; });

    // 189 minus 128 is 61, so a tracker that dropped the top bit of the data byte would release
    // note 61 here.
    tracker.scan (outOfRange (0x80)); // 189 is no 61
    expectHeld (tracker, [] (int note) { return note == 61; });
}

// JUCE 7 keeps a message longer than 8 bytes on the heap; the scan reads raw bytes instead.
TEST (HeldNoteTracker, ScanningDoesNotAllocate)
{
    if (! AllocationScope::isAvailable())
        GTEST_SKIP() << "allocations are not countable in this build";

    const auto awkward = awkwardMidi();
    juce::MidiBuffer notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    notes.addEvent (juce::MidiMessage::allNotesOff (1), 4);
    notes.addEvent (juce::MidiMessage::noteOn (1, 66, (juce::uint8) 100), 5);

    HeldNoteTracker tracker;
    // The scope opens after the buffers and the tracker are built, so only allocations made while
    // scanning are counted.
    AllocationScope scope;
    // The two buffers alternate, so each scan starts from the state the other left.
    for (int block = 0; block < 20; ++block)
    {
        tracker.scan (notes);
        tracker.scan (awkward);
    }
    EXPECT_EQ (scope.allocations(), 0);
    // A note still held at the end shows the scans took effect.
    EXPECT_TRUE (tracker.notes()[66]);
}
