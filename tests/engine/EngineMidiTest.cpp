// The notes a block's MIDI holds give the "Played (MIDI)" harmony its chord.
#include "dsp/AwkwardMidi.h"
#include "engine/EngineHarness.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

using namespace TestSignals;

namespace
{
juce::MidiBuffer notesOn (std::initializer_list<int> notes)
{
    juce::MidiBuffer midi;
    int position = 0;
    for (int note : notes)
        midi.addEvent (juce::MidiMessage::noteOn (1 + position % 16, note, (juce::uint8) 100), position++);
    return midi;
}

/** A click a quarter second over quiet noise. */
std::vector<float> clickTrain (int length)
{
    auto clicks = quietNoise (length);
    for (size_t i = 5000; i < clicks.size(); i += 12000)
        clicks[i] = 0.9f;
    return clicks;
}

/** How an engine with a Spectral swell (risers and tails, whose chord the harmony sets) is taken to
    the clicks it then renders: one silent block carrying `midi`, bypassed or not, and perhaps a
    second prepare. */
struct ChordRun
{
    float harmony;
    juce::MidiBuffer midi;
    bool bypassFirstBlock = false;
    bool prepareAgain = false;
};

ChannelSignal renderChordSwell (ChordRun run)
{
    EngineHarness h;
    h.parameters.set<SwellParameters::mode> (1.0f);
    h.parameters.set<SwellParameters::direction> (2.0f);
    h.parameters.set<SwellParameters::harmony> (run.harmony);
    h.parameters.set<ShapeParameters::enable> (0.0f);
    h.prepare (EngineHarness::lowLatency);

    h.bypassed = run.bypassFirstBlock;
    juce::AudioBuffer<float> silence (2, 64);
    silence.clear();
    h.process (silence, run.midi);
    h.bypassed = false;
    if (run.prepareAgain)
        h.prepare (EngineHarness::lowLatency);

    const auto out = h.renderMono (clickTrain (48000));
    EXPECT_GT (h.telemetry().swellEventsBuilt.load(), 3);
    return out;
}

constexpr float unison = 0.0f, fifth = 3.0f, playedChord = 8.0f;
} // namespace

// The notes of a bypassed block are still taken: the chord they make plays once the bypass is off.
TEST (EngineMidi, BypassedBlocksStillTakeTheirNotes)
{
    const auto played = renderChordSwell ({ playedChord, notesOn ({ 60, 67 }), true });
    EXPECT_EQ (played, renderChordSwell ({ fifth, {}, true }));
    EXPECT_NE (played, renderChordSwell ({ unison, {}, true }));
}

// Notes held on any channel give the "Played (MIDI)" harmony its chord: 60 and 67 stack a fifth.
TEST (EngineMidi, MidiNotesReachTheSwellChord)
{
    const auto fifthChord = renderChordSwell ({ fifth, {} });
    EXPECT_EQ (renderChordSwell ({ playedChord, notesOn ({ 60, 67 }) }), fifthChord);
    const auto noNotes = renderChordSwell ({ playedChord, {} });
    EXPECT_EQ (noNotes, renderChordSwell ({ unison, {} })); // nothing held: one voice
    EXPECT_NE (noNotes, fifthChord);
}

TEST (EngineMidi, PrepareReleasesHeldNotes)
{
    const auto released = renderChordSwell ({ playedChord, notesOn ({ 60, 67 }), false, true });
    EXPECT_EQ (released, renderChordSwell ({ unison, {}, false, true }));
    EXPECT_NE (released, renderChordSwell ({ fifth, {}, false, true }));
}

// SysEx, messages cut short and note bytes past 127 change no note, and the engine goes on intact.
TEST (EngineMidi, SysExAndMalformedMidiChangeNothingButTheirNotes)
{
    auto midi = awkwardMidi(); // holds 64 and 66 among the malformed events
    for (int note = 128; note < 256; ++note)
    {
        const juce::uint8 noteOn[] { 0x90, (juce::uint8) note, 100 };
        midi.addEvent (noteOn, 3, 20);
    }
    const auto awkward = renderChordSwell ({ playedChord, midi });
    EXPECT_EQ (awkward, renderChordSwell ({ playedChord, notesOn ({ 64, 66 }) }));
    EXPECT_NE (awkward, renderChordSwell ({ playedChord, {} }));

    EngineHarness h;
    h.makeDryOnly();
    h.prepare (EngineHarness::lowLatency);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    h.process (buffer, midi);
    // The dry path still comes out one look-ahead late, at full level.
    const auto out = h.renderMono (impulseAt (12100, 0, 0.5f));
    EXPECT_EQ (firstNonZero (out[0]), 12000);
    EXPECT_FLOAT_EQ (out[0][12000], 0.5f);
}
