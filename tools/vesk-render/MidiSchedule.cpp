/*
 * Turns a MIDI file into note events and tempo changes at render sample positions, then serves
 * them by block and by sample. The constructor converts ticks to seconds, scales by the sample
 * rate and rounds. From every track it keeps only notes and all-notes-off or all-sound-off
 * messages. It sorts them so that addBlockEvents can binary-search them, and tempoAt searches the
 * tempo changes the same way.
 */
#include "vesk-render/MidiSchedule.h"

#include <algorithm>
#include <cmath>

namespace
{
bool isNoteEvent (const juce::MidiMessage& message)
{
    return message.isNoteOnOrOff() || message.isAllNotesOff() || message.isAllSoundOff();
}
} // namespace

MidiSchedule::MidiSchedule (juce::MidiFile file, double sampleRate)
{
    // This must run before timestamps are read, which are ticks until then; the file is a by-value
    // parameter, so only this copy is converted.
    file.convertTimestampTicksToSeconds();
    for (int track = 0; track < file.getNumTracks(); ++track)
        for (const auto* event : *file.getTrack (track))
            if (isNoteEvent (event->message))
                events.push_back ({ std::llround (event->message.getTimeStamp() * sampleRate), event->message });

    // The sort is stable, so events from several tracks at one sample keep track order, e.g. a
    // note-off on track 0 stays before a note-on on track 1.
    std::stable_sort (events.begin(), events.end(), [] (const TimedEvent& a, const TimedEvent& b) { return a.sample < b.sample; });

    // In the order the ticks were timed by: of several changes at one time the last is in force.
    juce::MidiMessageSequence tempoEvents;
    file.findAllTempoEvents (tempoEvents);
    for (const auto* event : tempoEvents)
        tempoChanges.push_back (
            { std::llround (event->message.getTimeStamp() * sampleRate), 60.0 / event->message.getTempoSecondsPerQuarterNote() });
}

juce::String MidiSchedule::read (const juce::File& file, juce::MidiFile& result)
{
    if (! file.existsAsFile())
        return file.isDirectory() ? "is a directory, not a file" : "no such file";
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return "cannot read it";
    if (! result.readFrom (stream))
        return "not a standard MIDI file";
    return {};
}

void MidiSchedule::addBlockEvents (juce::MidiBuffer& midi, juce::int64 blockStart, int numSamples) const
{
    const auto bySample = [] (const TimedEvent& event, juce::int64 sample) { return event.sample < sample; };
    const auto first = std::lower_bound (events.begin(), events.end(), blockStart, bySample);
    // The range is half-open: an event exactly at blockStart + numSamples belongs to the next
    // block, so each event is added once.
    const auto last = std::lower_bound (first, events.end(), blockStart + numSamples, bySample);
    for (auto event = first; event != last; ++event)
        midi.addEvent (event->message, (int) (event->sample - blockStart));
}

double MidiSchedule::tempoAt (juce::int64 sample) const noexcept
{
    const auto after = std::upper_bound (tempoChanges.begin(), tempoChanges.end(), sample,
                                         [] (juce::int64 position, const TempoChange& change) { return position < change.sample; });
    // upper_bound finds the first change after `sample`, and the one before it is in force; with
    // changes at 0 and 48000, sample 48000 gets the second.
    return after == tempoChanges.begin() ? defaultBpm : std::prev (after)->bpm;
}
