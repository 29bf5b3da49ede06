// vesk-render with lengths that follow the tempo: the tempo of --bpm, else the --midi file's tempo map,
// else "ownTempo". Measured on a constant input under the Volume Shape "Fade Out": its gain falls to
// near 0 and is exactly 1 again from the sample its voice ends, so the output is the delayed input
// again exactly one voice length after the hit.
#include "tools/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace RenderTestSupport;

namespace
{
constexpr double rate = 48000.0;
constexpr float level = 0.25f;
constexpr int inputLength = 7 * 48000;
constexpr int ticksPerBeat = 960;

struct TempoChange
{
    int tick;
    double bpm;
};

/** A MIDI file with a note-on at each tick and the tempo changes (none: MIDI's 120 BPM), the tempo
    in a track of its own as sequencers write it. */
bool writeMidi (const juce::File& destination, const std::vector<TempoChange>& tempoChanges, const std::vector<int>& noteTicks)
{
    juce::MidiMessageSequence tempo, notes;
    for (const auto& change : tempoChanges)
        tempo.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60000000.0 / change.bpm)), change.tick);
    for (const int tick : noteTicks)
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), tick);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerBeat);
    file.addTrack (tempo);
    file.addTrack (notes);
    destination.deleteFile();
    juce::FileOutputStream stream (destination);
    return stream.openedOk() && file.writeTo (stream);
}

juce::AudioBuffer<float> constant (int length)
{
    juce::AudioBuffer<float> audio (1, length);
    juce::FloatVectorOperations::fill (audio.getWritePointer (0), level, length);
    return audio;
}

juce::AudioBuffer<float> clicksAt (const std::vector<int>& positions)
{
    juce::AudioBuffer<float> audio (1, inputLength);
    audio.clear();
    for (const int position : positions)
        audio.setSample (0, position, 0.9f);
    return audio;
}

int firstNonZero (const juce::AudioBuffer<float>& audio)
{
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (audio.getSample (0, i) != 0.0f)
            return i;
    return -1;
}

/** Seconds of a note value of `beats` quarter notes at `bpm`. */
constexpr double noteSeconds (double beats, double bpm) { return beats * 60.0 / bpm; }

class TempoRender : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (writeAudio (scratch.file ("constant.wav"), constant (inputLength), rate)); }

    /** Renders the constant input raw (the look-ahead kept) under "Fade Out" with the options; expects
        success. */
    CommandResult render (const juce::StringArray& options, const juce::String& output = "out.wav")
    {
        juce::StringArray arguments { "constant.wav", output, "--onsets", "hits.csv", "--no-compensation", "--latency", "low",
                                      "--bits", "32f", "--set", "rsEnable=off", "--set", "vsPreset=Fade Out" };
        arguments.addArray (options);
        const auto result = runVeskRender (arguments, scratch.folder());
        EXPECT_EQ (result.exitCode, 0) << arguments.joinIntoString (" ") << "\n" << result.err;
        return result;
    }

    ScratchFolder scratch;
};
} // namespace

TEST_F (TempoRender, EachVoiceLastsItsNoteValueAtTheTempoFollowed)
{
    struct Case
    {
        const char* name;
        juce::StringArray options;
        std::vector<TempoChange> midiTempo; // of notes.mid
        std::vector<double> voiceSeconds;   // of each hit, in order
        const char* summary;                // what the summary line says of the tempo
    };
    const std::vector<int> noteTicks { 2 * ticksPerBeat, 8 * ticksPerBeat };
    const juce::StringArray midiNotes { "--set", "triggerSource=MIDI Notes", "--midi", "notes.mid" };
    const auto with = [&midiNotes] (juce::StringArray options)
    {
        options.addArray (midiNotes);
        return options;
    };
    // The second note lies past the change to 90 BPM at beat 6 (3 s): at 4.33 s.
    const std::vector<TempoChange> slowingDown { { 0, 120.0 }, { 6 * ticksPerBeat, 90.0 } };
    const Case cases[] = {
        { "--bpm 120", with ({ "--set", "vsSync=1/8", "--bpm", "120" }), {}, { 0.25, 0.25 }, "lengths synced to 120 BPM (--bpm)" },
        { "--bpm 60", with ({ "--set", "vsSync=1/8", "--bpm", "60" }), {}, { 0.5, 0.5 }, "lengths synced to 60 BPM (--bpm)" },
        { "--bpm 174", with ({ "--set", "vsSync=1/8", "--bpm", "174" }), {}, { noteSeconds (0.5, 174.0), noteSeconds (0.5, 174.0) },
          "lengths synced to 174 BPM (--bpm)" },
        { "the file's tempo map", with ({ "--set", "vsSync=1/8" }), slowingDown, { 0.25, noteSeconds (0.5, 90.0) },
          "lengths synced to 90 to 120 BPM (the MIDI file)" },
        { "a file without tempo", with ({ "--set", "vsSync=1/4" }), {}, { 0.5, 0.5 }, "lengths synced to 120 BPM (the MIDI file)" },
        { "--bpm over the file's tempo", with ({ "--set", "vsSync=1/8", "--bpm=174" }), slowingDown,
          { noteSeconds (0.5, 174.0), noteSeconds (0.5, 174.0) }, "lengths synced to 174 BPM (--bpm)" },
        { "a whole note at 30 BPM, kept to the 2 s range", with ({ "--set", "vsSync=1/1", "--bpm", "30" }), {}, { 2.0, 2.0 },
          "lengths synced to 30 BPM (--bpm)" },
        { "ownTempo without --bpm or --midi",
          { "--set", "vsSync=1/8", "--set", "ownTempo=150", "--set", "triggerSource=Key Input", "--key", "key.wav" },
          {},
          { noteSeconds (0.5, 150.0), noteSeconds (0.5, 150.0) },
          "lengths synced to 150 BPM (ownTempo)" },
    };
    ASSERT_TRUE (writeAudio (scratch.file ("key.wav"), clicksAt ({ 48000, 4 * 48000 }), rate));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (writeMidi (scratch.file ("notes.mid"), c.midiTempo, noteTicks));
        const auto result = render (c.options);
        EXPECT_TRUE (result.out.contains (juce::String (", ") + c.summary + ", ")) << result.out;

        const auto output = readAudio (scratch.file ("out.wav"));
        ASSERT_TRUE (output.readable);
        const int latency = firstNonZero (output.audio); // the constant input, delayed
        ASSERT_GT (latency, 0);
        const auto hits = reportedHits (scratch.file ("hits.csv"), rate);
        ASSERT_EQ (hits.size(), c.voiceSeconds.size());
        for (size_t i = 0; i < hits.size(); ++i)
        {
            const int end = hits[i] + latency + (int) std::llround (c.voiceSeconds[i] * rate);
            EXPECT_LT (output.audio.getSample (0, end - 1), 0.1f * level) << "hit " << i << ": the voice ended before " << end;
            EXPECT_EQ (output.audio.getSample (0, end), level) << "hit " << i << ": the voice lasts past " << end;
        }
    }
}

// With no length following the tempo, --bpm changes no sample and the summary line stays as it was; a
// warning says the tempo went unused.
TEST_F (TempoRender, WithoutSyncTheTempoChangesNothing)
{
    ASSERT_TRUE (writeMidi (scratch.file ("notes.mid"), {}, { 2 * ticksPerBeat, 8 * ticksPerBeat }));
    const juce::StringArray midiNotes { "--set", "triggerSource=MIDI Notes", "--midi", "notes.mid" };
    const auto untimed = render (midiNotes, "untimed.wav");
    auto withTempo = midiNotes;
    withTempo.addArray ({ "--bpm", "60" });
    const auto timed = render (withTempo, "timed.wav");

    EXPECT_TRUE (bytesOf (scratch.file ("timed.wav")) == bytesOf (scratch.file ("untimed.wav")));
    EXPECT_FALSE (untimed.out.contains ("BPM")) << untimed.out;
    EXPECT_FALSE (timed.out.contains ("BPM")) << timed.out;
    EXPECT_EQ (untimed.err, "");
    EXPECT_EQ (timed.err,
               "vesk-render: warning: no length followed the tempo of --bpm; --set vsSync=1/8 (or rsSync) makes one follow it\n");
}
