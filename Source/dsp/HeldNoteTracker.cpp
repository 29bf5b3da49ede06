#include "dsp/HeldNoteTracker.h"

void HeldNoteTracker::scan (const juce::MidiBuffer& midi, int fromSample, int toSample) noexcept
{
    // Channel messages shorter than their three bytes are malformed and ignored.
    for (auto it = midi.findNextSamplePosition (fromSample); it != midi.cend(); ++it)
    {
        const auto metadata = *it;
        if (metadata.samplePosition >= toSample)
            break;
        if (metadata.numBytes < 3)
            continue;
        const auto* bytes = metadata.data;
        const int status = bytes[0] & 0xf0;
        if (status == 0x90 || status == 0x80)
        {
            // Raw bytes from a host may carry a "note number" of 128 or more, which is no note.
            const int note = bytes[1];
            if (note < (int) held.size())
                held[(size_t) note] = status == 0x90 && bytes[2] != 0; // a note-on of velocity 0 releases
        }
        else if (status == 0xb0 && (bytes[1] == 123 || bytes[1] == 120))
        {
            held.fill (false);
        }
    }
}
