#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Events a host may deliver besides notes: SysEx (timecode, a long dump, one cut off before its end)
    and channel messages cut short, all held in the buffer as given. Around them, a note-on of 64 and,
    last, one of 66. */
inline juce::MidiBuffer awkwardMidi()
{
    juce::MidiBuffer midi;
    int position = 0;
    const auto add = [&] (std::vector<juce::uint8> bytes) { midi.addEvent (bytes.data(), (int) bytes.size(), position++); };
    add ({ 0x90, 64, 100 });
    add ({ 0xf0, 0x7f, 0x7f, 0x01, 0x01, 0x20, 0x00, 0x00, 0x00, 0xf7 }); // MIDI timecode full frame: 10 bytes
    std::vector<juce::uint8> dump (300, 0x11);
    dump.front() = 0xf0;
    dump.back() = 0xf7;
    add (dump);
    add ({ 0xf0, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0x01, 0x02, 0x03 }); // SysEx without its end byte
    add ({ 0x90, 62 });  // note-on without its velocity
    add ({ 0x91 });      // a lone status byte
    add ({ 0xb0, 123 }); // "all notes off" without its value
    add ({ 0x80, 64 });  // note-off without its velocity
    add ({ 0x92, 66, 90 });
    return midi;
}
