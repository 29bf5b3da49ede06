// vesk-render's files at every block size a host might use: with steady parameters the output must
// not depend on where blocks begin, so a bounce sounds as the live take did. Every factory preset,
// both engines in every direction, each latency mode, three rates, mono and stereo, and fast hits
// that keep every event slot busy.
#include "support/DrumLoop.h"
#include "tools/RenderTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <array>

using namespace RenderTestSupport;

namespace
{
// One render's settings: the preset goes to --preset, each setting to its own --set, the input is
// written at `rate` with `channels` channels, and `latency` goes to --latency.
struct BlockSizeCase
{
    const char* preset;
    std::vector<const char*> settings;
    double rate;
    int channels;
    const char* latency;
    bool fastHits = false; // a snare every 90 ms rather than a rock beat
};

// The first eight cases run factory presets as they are; the rest pair the Reverb and Spectral
// engines with each direction, each on its own rate, channel count and latency, and the last two
// add a 20 ms minimum interval and fast snares.
const BlockSizeCase blockSizeCases[] = {
    { "Init", {}, 48000.0, 2, "low" },
    { "Trap Snare Bloom", {}, 44100.0, 1, "low" },
    { "Vocal Ghost", {}, 96000.0, 2, "medium" },
    { "Kick Pumper", {}, 48000.0, 1, "high" },
    { "Drum Bus Movement", {}, 44100.0, 2, "medium" },
    { "Ambient Wash", {}, 96000.0, 1, "high" },
    { "Reverse Crash", {}, 48000.0, 2, "low" },
    { "Aggressive Beat", {}, 44100.0, 2, "high" },
    { "Trap Snare Bloom", { "rsMode=Reverb", "rsDirection=Before", "rsLength=1400", "rsPitch=12" }, 48000.0, 2, "low" },
    { "Trap Snare Bloom", { "rsMode=Reverb", "rsDirection=After", "rsColor=0.5", "vsLoHz=100", "vsHiHz=2000" }, 96000.0, 1, "medium" },
    { "Trap Snare Bloom", { "rsMode=Reverb", "rsDirection=Both", "rsPitch=-7", "rsLength=900" }, 44100.0, 2, "high" },
    { "Drum Bus Movement", { "rsMode=Spectral", "rsDirection=Before", "rsHarmony=Octave Stack", "rsLength=1400" }, 44100.0, 1, "medium" },
    { "Drum Bus Movement", { "rsMode=Spectral", "rsDirection=After", "rsHarmony=Minor", "rsPitch=5" }, 48000.0, 2, "high" },
    { "Drum Bus Movement", { "rsMode=Spectral", "rsDirection=Both", "rsHarmony=Power", "rsLength=1400" }, 96000.0, 2, "low" },
    { "Aggressive Beat", { "minInterval=20", "rsMode=Spectral", "rsDirection=Both", "rsLength=1400" }, 48000.0, 2, "high", true },
    { "Aggressive Beat", { "minInterval=20", "rsMode=Reverb", "rsDirection=Both", "rsLength=1400" }, 44100.0, 1, "low", true },
};

// 512 is rendered first as the reference; 1 gives a block per sample, and 333 neither divides nor
// is a multiple of 512, so most of its block starts fall where the reference has none.
const char* const blockSizes[] = { "1", "64", "333", "4096", "16384" }; // each compared with 512

// Fast-hit cases take sixteen fast snares, the others the rock pattern; the buffer is then resized
// to the case's channel count, keeping existing samples.
juce::AudioBuffer<float> inputFor (const BlockSizeCase& c)
{
    auto audio = c.fastHits ? DrumLoop::fastSnares (c.rate, 16).audio : DrumLoop::rockPattern (c.rate, 2.0, 120.0).audio;
    audio.setSize (c.channels, audio.getNumSamples(), true);
    return audio;
}

/** A chord of three notes held for every 71 ticks (37 ms at the default 120 bpm), each chord's
    intervals other than the last's, so that hits and chord changes often share a block. */
bool writeChangingChords (const juce::File& file)
{
    juce::MidiMessageSequence notes;
    // Sixty chords of 71 ticks each, 4260 ticks in all, about 2.2 s at 960 ticks per quarter and
    // 120 bpm.
    for (int k = 0; k < 60; ++k)
    {
        // The offsets repeat every 3, 4 and 5 chords, so each chord differs from the one before: k
        // = 0 gives 48, 51, 55; k = 1 gives 49, 53, 57; k = 2 gives 50, 55, 59.
        const std::array<int, 3> chord { 48 + k % 3, 51 + k % 3 + k % 4, 55 + k % 3 + k % 5 };
        for (const int note : chord)
        {
            notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), k * 71);
            // Each note ends one tick before the next chord starts, so a note-off never shares a
            // tick with the next chord's note-ons.
            notes.addEvent (juce::MidiMessage::noteOff (1, note), k * 71 + 70);
        }
    }
    // Links each note-on with its note-off before the sequence is written.
    notes.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (notes);
    // A FileOutputStream on an existing file appends, so the old file is removed first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && midi.writeTo (stream);
}

// Renders with a fixed seed and 32-bit float samples and returns the written file's bytes; a
// failed run or an unreadable output records a non-fatal failure and returns an empty block, which
// then fails the comparison.
juce::MemoryBlock renderBytes (const BlockSizeCase& c, const juce::File& input, const juce::File& output, const char* block,
                               const juce::File& folder, const juce::File& midi = {})
{
    juce::StringArray arguments { input.getFullPathName(), output.getFullPathName(), "--preset", c.preset, "--block", block, "--latency",
                                  c.latency, "--seed", "3", "--bits", "32f", "--quiet" };
    for (const auto* setting : c.settings)
        arguments.addArray ({ "--set", setting });
    // A default-constructed File means no MIDI, and --midi is left out.
    if (midi != juce::File())
        arguments.addArray ({ "--midi", midi.getFullPathName() });
    const auto result = runVeskRender (arguments, folder);
    juce::MemoryBlock bytes;
    if (result.exitCode != 0 || ! output.loadFileAsData (bytes))
        ADD_FAILURE() << "block " << block << ": " << result.err;
    return bytes;
}

/** The first sample (frame) at which two 32-bit float WAV files part, for the message. */
juce::String firstDifference (const juce::File& a, const juce::File& b)
{
    const auto left = readAudio (a), right = readAudio (b);
    if (left.audio.getNumSamples() != right.audio.getNumSamples())
        return "lengths " + juce::String (left.audio.getNumSamples()) + " and " + juce::String (right.audio.getNumSamples());
    // Frames in the outer loop, so the earliest differing frame is named; at 48000 Hz, frame 24000
    // reads as 0.5 s.
    for (int i = 0; i < left.audio.getNumSamples(); ++i)
        for (int ch = 0; ch < left.audio.getNumChannels(); ++ch)
            if (left.audio.getSample (ch, i) != right.audio.getSample (ch, i))
                return "sample " + juce::String (i) + " (" + juce::String (i / left.sampleRate, 4) + " s), channel " + juce::String (ch);
    // Equal lengths and equal samples with unequal bytes leave only the header to differ.
    return "header only";
}
} // namespace

TEST (BlockSizeRender, EveryBlockSizeWritesTheSameBytes)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "hydrogen-drumkits is not installed";

    // One folder for every case: the input has a per-case name, while the reference and each
    // block's output are overwritten case by case.
    ScratchFolder scratch;
    for (size_t i = 0; i < std::size (blockSizeCases); ++i)
    {
        const auto& c = blockSizeCases[i];
        SCOPED_TRACE (::testing::Message() << "case " << i << ": " << c.preset << " " << juce::StringArray (c.settings.data(), (int) c.settings.size()).joinIntoString (" ")
                                           << ", " << c.rate << " Hz, " << c.channels << " ch, latency " << c.latency);
        const auto input = scratch.file ("input-" + juce::String (i) + ".wav");
        ASSERT_TRUE (writeAudio (input, inputFor (c), c.rate));

        const auto reference = scratch.file ("block-512.wav");
        const auto expected = renderBytes (c, input, reference, "512", scratch.folder());
        // A file of no more than the 44 bytes of a bare WAV header holds no audio to compare, so
        // the case stops.
        ASSERT_GT (expected.getSize(), 44u);
        for (const auto* block : blockSizes)
        {
            const auto output = scratch.file (juce::String ("block-") + block + ".wav");
            const auto bytes = renderBytes (c, input, output, block, scratch.folder());
            EXPECT_TRUE (bytes == expected) << "block " << block << " parts from block 512 at " << firstDifference (output, reference);
        }
    }
}

TEST (BlockSizeRender, PlayedChordsFollowTheMidiAtEveryBlockSize)
{
    // Each hit's chord is the notes held when it is confirmed, however the MIDI is cut into blocks.
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "hydrogen-drumkits is not installed";

    ScratchFolder scratch;
    const auto midi = scratch.file ("chords.mid");
    ASSERT_TRUE (writeChangingChords (midi));
    const BlockSizeCase c { "Drum Bus Movement", { "rsMode=Spectral", "rsDirection=Both", "rsHarmony=Played (MIDI)" }, 48000.0, 2, "low" };
    const auto input = scratch.file ("input.wav");
    ASSERT_TRUE (writeAudio (input, inputFor (c), c.rate));

    const auto reference = scratch.file ("block-512.wav");
    const auto expected = renderBytes (c, input, reference, "512", scratch.folder(), midi);
    // The same render without the MIDI file must sound different, else the later comparisons would
    // pass without the chords having any effect.
    const auto withoutMidi = renderBytes (c, input, scratch.file ("no-midi.wav"), "512", scratch.folder());
    ASSERT_FALSE (expected == withoutMidi) << "the chords must be heard";
    for (const auto* block : blockSizes)
    {
        const auto output = scratch.file (juce::String ("block-") + block + ".wav");
        const auto bytes = renderBytes (c, input, output, block, scratch.folder(), midi);
        EXPECT_TRUE (bytes == expected) << "block " << block << " parts from block 512 at " << firstDifference (output, reference);
    }
}
