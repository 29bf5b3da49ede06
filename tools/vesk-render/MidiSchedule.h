#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The note events and the tempo of a standard MIDI file at sample positions of a render: ticks
    become seconds through the file's tempo map, seconds become samples at the render's rate. Notes,
    and the controllers that release all notes (120 and 123), are kept; of the rest only the tempo
    changes. Time 0 of the file is the first sample of the input. */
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

    /** The tempo in force at `sample`, in BPM: that of the file's last tempo change at or before it, or
        the default before the first, as the ticks were timed. */
    double tempoAt (juce::int64 sample) const noexcept;

    /** MIDI's tempo until a file changes it. */
    static constexpr double defaultBpm = 120.0;

private:
    struct TimedEvent
    {
        juce::int64 sample;
        juce::MidiMessage message;
    };

    struct TempoChange
    {
        juce::int64 sample;
        double bpm;
    };

    std::vector<TimedEvent> events;        // sorted by sample; events at one sample keep the file's order
    std::vector<TempoChange> tempoChanges; // in time order; of changes at one sample the last is in force
};
