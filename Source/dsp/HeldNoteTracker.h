#pragma once

#include "dsp/swell/ReverseSwell.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

/** The notes held on any MIDI channel, followed block by block from the MIDI a host passes in: what
    the swell's "Played (MIDI)" harmony stacks its chord from. */
class HeldNoteTracker
{
public:
    /** Takes the note-ons, note-offs and all-notes-off / all-sound-off of a block, in order. Reads the
        raw bytes, so it never allocates: JUCE 7 puts a message longer than 8 bytes (any SysEx) on the
        heap. */
    void scan (const juce::MidiBuffer& midi) noexcept { scan (midi, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()); }

    /** scan for the messages placed from `fromSample` up to, not including, `toSample`: a block taken
        in consecutive ranges ends with the notes of the whole block. */
    void scan (const juce::MidiBuffer& midi, int fromSample, int toSample) noexcept;

    /** Forgets every note, as when playback is prepared again. */
    void releaseAll() noexcept { held.fill (false); }

    const HeldNotes& notes() const noexcept { return held; }

private:
    HeldNotes held {};
};
