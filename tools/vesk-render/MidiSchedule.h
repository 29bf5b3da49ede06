#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The note events of a standard MIDI file at sample positions of a render: ticks become seconds
    through the file's tempo map, seconds become samples at the render's rate. Notes, and the
    controllers that release all notes (120 and 123), are kept; everything else is dropped. Time 0
    of the file is the first sample of the input. */
class MidiSchedule
{
public:
    MidiSchedule() = default;
    MidiSchedule (juce::MidiFile file, double sampleRate);

    /** Reads a standard MIDI file; returns why that failed, empty on success. */
    static juce::String read (const juce::File& file, juce::MidiFile& result);

    /** Adds the events that fall in [blockStart, blockStart + numSamples) at their offsets in the block. */
    void addBlockEvents (juce::MidiBuffer& midi, juce::int64 blockStart, int numSamples) const;

    int size() const noexcept { return (int) events.size(); }

private:
    struct TimedEvent
    {
        juce::int64 sample;
        juce::MidiMessage message;
    };

    std::vector<TimedEvent> events; // sorted by sample; events at one sample keep the file's order
};
