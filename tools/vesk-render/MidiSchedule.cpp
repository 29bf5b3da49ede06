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
    file.convertTimestampTicksToSeconds();
    for (int track = 0; track < file.getNumTracks(); ++track)
        for (const auto* event : *file.getTrack (track))
            if (isNoteEvent (event->message))
                events.push_back ({ std::llround (event->message.getTimeStamp() * sampleRate), event->message });

    std::stable_sort (events.begin(), events.end(), [] (const TimedEvent& a, const TimedEvent& b) { return a.sample < b.sample; });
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
    const auto last = std::lower_bound (first, events.end(), blockStart + numSamples, bySample);
    for (auto event = first; event != last; ++event)
        midi.addEvent (event->message, (int) (event->sample - blockStart));
}
