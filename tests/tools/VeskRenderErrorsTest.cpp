// vesk-render run as a program: every refusal gives a clear message, a non-zero exit and no output.
#include "PluginProcessor.h"
#include "tools/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

using namespace RenderTestSupport;

namespace
{
/** A short WAV file whose header claims `rate`, whatever its samples were made for. */
bool writeWavClaimingRate (const juce::File& file, int rate)
{
    // Writes a real 48 kHz WAV first, then patches only the rate field in its header.
    juce::MemoryBlock bytes;
    if (! writeAudio (file, impulse (2, 4800, 100), 48000.0, AudioFileType::wav, 16) || ! file.loadFileAsData (bytes))
        return false;
    const char tag[] = "fmt ";
    auto* const end = bytes.end();
    // std::search returns `end` when there is no "fmt " tag, so the size check below fails as
    // well.
    auto* const chunk = std::search (bytes.begin(), end, tag, tag + 4);
    // At least 16 bytes are needed: 4 for the tag, 4 for the chunk size, 2 for the format, 2 for
    // the channel count and 4 for the rate.
    if (end - chunk < 16)
        return false;
    // The rate follows the tag, the chunk's size, the format and the channel count.
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian ((juce::uint32) rate);
    // Offset 12 is 4 + 4 + 2 + 2, the start of the rate field.
    std::memcpy (chunk + 12, &littleEndian, sizeof (littleEndian));
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

// Turns a list of literals into the StringArray that runVeskRender takes.
juce::StringArray words (std::initializer_list<const char*> list)
{
    juce::StringArray result;
    for (const auto* word : list)
        result.add (word);
    return result;
}

/** A folder holding a good input and a set of unfit files to point the program at. */
class VeskRenderErrors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each file below exists to provoke one refusal in the tables: three channels, a key at
        // another rate, text, a fake RIFF, directories and unfit states.
        ASSERT_TRUE (writeAudio (scratch.file ("in.wav"), impulse (2, 4800, 100), 48000.0));
        ASSERT_TRUE (writeAudio (scratch.file ("three.wav"), impulse (3, 4800, 100), 48000.0));
        ASSERT_TRUE (writeAudio (scratch.file ("key-44k.wav"), impulse (1, 4410, 100), 44100.0));
        scratch.file ("notes.txt").replaceWithText ("not audio, not a state, not MIDI");
        scratch.file ("fake.wav").replaceWithText ("RIFF but not really");
        scratch.file ("folder").createDirectory();
        // A directory with an audio extension, for the output refusal.
        scratch.file ("folder.wav").createDirectory();
        scratch.file ("foreign.vstate").replaceWithData (foreignState.getData(), foreignState.getSize());
        scratch.file ("damaged.vstate").replaceWithData (damagedState.getData(), damagedState.getSize());
    }

    /** Runs the program and checks the refusal: exit status, message, and nothing written. */
    void expectRefusal (const juce::StringArray& arguments, int expectedExit, const juce::String& expectedMessage,
                        const ChildLimits& limits = {})
    {
        // A snapshot of the folder's listing, so a file left behind or removed by a refused run
        // fails the check at the end.
        const auto before = scratch.contents();
        const auto result = runVeskRender (arguments, scratch.folder(), limits);
        const auto command = arguments.joinIntoString (" ");
        EXPECT_EQ (result.exitCode, expectedExit) << command << "\n" << result.err;
        // Every refusal is prefixed with the program's name.
        EXPECT_TRUE (result.err.startsWith ("vesk-render: ")) << command << "\n" << result.err;
        EXPECT_TRUE (result.err.contains (expectedMessage)) << command << "\nexpected: " << expectedMessage << "\ngot: " << result.err;
        // A refusal prints nothing on standard output.
        EXPECT_EQ (result.out, "") << command;
        EXPECT_EQ (scratch.contents(), before) << command << ": the folder changed";
    }

    ScratchFolder scratch;

private:
    // A valid JUCE binary XML block whose root is not one Vesk writes, so only the root check can
    // refuse it.
    juce::MemoryBlock foreignState = []
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OtherPluginState"), block);
        return block;
    }();

    // A state envelope around text that is not UTF-8 (invalid lead bytes 0xf5), without a terminator:
    // JUCE's own state reader runs past the end of such text, which the sanitizer build reports.
    juce::MemoryBlock damagedState = []
    {
        const std::string text = "<?xml" + std::string (65, '\xf5')
                                 + " 0;;1,1;\" vsPoints=\"0sion-\"1.0\" encoding=\"?UTF-8\"?> <VeskStatg><CustomCurves rsPoints=\"0,0";
        juce::MemoryOutputStream stream;
        stream.write ("VC2!", 4);
        // The stored length matches the text exactly, so only the bad bytes and the missing
        // terminator make the state damaged.
        stream.writeInt ((int) text.size());
        stream.write (text.data(), text.size());
        return stream.getMemoryBlock();
    }();
};
} // namespace

// The table expects exit 1 for unfit files or values and exit 2 for mistakes in the command's
// form.
TEST_F (VeskRenderErrors, RefusalsTable)
{
    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        juce::String message;
    };
    const Case cases[] = {
        // input
        { words ({ "missing.wav", "out.wav" }), 1, "missing.wav: no such file" },
        { words ({ "folder", "out.wav" }), 1, "folder is a directory, not an audio file" },
        { words ({ "notes.txt", "out.wav" }), 1, "notes.txt is not a supported audio file (WAV, AIFF, FLAC or Ogg Vorbis)" },
        { words ({ "fake.wav", "out.wav" }), 1, "fake.wav is not a supported audio file" },
        { words ({ "three.wav", "out.wav" }), 1, "three.wav has 3 channels; only mono and stereo can be rendered" },
        // output
        { words ({ "in.wav", "out.flac" }), 1, "out.flac must be a .wav file" },
        { words ({ "in.wav", "folder.wav" }), 1, "folder.wav is a directory" },
        { words ({ "in.wav", "nowhere/out.wav" }), 1, "nowhere does not exist" },
        { words ({ "in.wav", "notes.txt/out.wav" }), 1, "notes.txt is a file, not a folder" },
        // settings
        { words ({ "in.wav", "out.wav", "--preset", "Snare Blossom" }), 1, "unknown preset \"Snare Blossom\"; the presets are:" },
        { words ({ "in.wav", "out.wav", "--preset", "8" }), 1, "unknown preset \"8\"" },
        { words ({ "in.wav", "out.wav", "--set", "rsMixx=0.5" }), 1, "unknown parameter \"rsMixx\"" },
        { words ({ "in.wav", "out.wav", "--set", "rsMix=lots" }), 1, "rsMix: \"lots\" is not a number (the range is 0.000 .. 1.000)" },
        { words ({ "in.wav", "out.wav", "--set", "rsLength=2000" }), 1, "rsLength: 2000 is out of range (the range is 100 .. 1400)" },
        { words ({ "in.wav", "out.wav", "--set", "rsHarmony=Ninth" }), 1, "rsHarmony: \"Ninth\" is not a choice" },
        { words ({ "in.wav", "out.wav", "--set", "rsEnable=maybe" }), 1, "rsEnable: \"maybe\" is not a switch value" },
        { words ({ "--list-params", "--set", "vsMix=-1" }), 1, "vsMix: -1 is out of range" },
        // state and MIDI files
        { words ({ "in.wav", "out.wav", "--state", "missing.vstate" }), 1, "missing.vstate: no such file" },
        { words ({ "in.wav", "out.wav", "--state", "notes.txt" }), 1, "notes.txt: not a Vesk state (no \"VC2!\" header)" },
        { words ({ "in.wav", "out.wav", "--state", "in.wav" }), 1, "in.wav: not a Vesk state (no \"VC2!\" header)" },
        { words ({ "in.wav", "out.wav", "--state", "foreign.vstate" }), 1, "its root element is <OtherPluginState>" },
        { words ({ "in.wav", "out.wav", "--state", "damaged.vstate" }), 1, "damaged.vstate: not a Vesk state (no well-formed XML inside)" },
        { words ({ "in.wav", "out.wav", "--midi", "notes.txt" }), 1, "notes.txt: not a standard MIDI file" },
        { words ({ "in.wav", "out.wav", "--midi", "missing.mid" }), 1, "missing.mid: no such file" },
        // key files
        { words ({ "in.wav", "out.wav", "--onsets", "hits.csv", "--key", "key-44k.wav" }), 1,
          "key-44k.wav has a sample rate of 44100 Hz but the input 48000 Hz; the key must have the input's rate" },
        { words ({ "in.wav", "out.wav", "--key", "missing.wav" }), 1,
          "key " + scratch.file ("missing.wav").getFullPathName() + ": no such file" },
        { words ({ "in.wav", "out.wav", "--key", "notes.txt" }), 1, "notes.txt is not a supported audio file" },
        { words ({ "in.wav", "out.wav", "--key", "folder" }), 1, "key " + scratch.file ("folder").getFullPathName() + " is a directory" },
        // command line form
        { words ({ "in.wav" }), 2, "missing OUTPUT\nTry 'vesk-render --help'." },
        { words ({ "in.wav", "out.wav", "--bits", "12" }), 2, "--bits takes 16, 24 or 32f" },
        { words ({ "in.wav", "out.wav", "--loud" }), 2, "unknown option \"--loud\"" },
    };
    // expectRefusal also checks that the folder is unchanged, so no case may leave a temporary
    // behind.
    for (const auto& c : cases)
        expectRefusal (c.arguments, c.exitCode, c.message);
}

TEST_F (VeskRenderErrors, ARefusedRenderLeavesAnExistingOutputUntouched)
{
    // An existing output that a refused run must leave as it is.
    scratch.file ("out.wav").replaceWithText ("yesterday's render");
    expectRefusal (words ({ "in.wav", "out.wav", "--preset", "nope" }), 1, "unknown preset");
    EXPECT_EQ (scratch.file ("out.wav").loadFileAsString(), "yesterday's render");
}

TEST_F (VeskRenderErrors, UnreadableInputAndUnwritableFolder)
{
    ChildLimits unprivileged;
    // Set for both refusals below, which rely only on mode bits.
    unprivileged.permissionsBindTheSuperUser = true;

    // Mode 0 makes the input unreadable; it is restored right after so later steps can read it.
    chmod (scratch.file ("in.wav").getFullPathName().toRawUTF8(), 0);
    expectRefusal (words ({ "in.wav", "out.wav" }), 1, "in.wav: cannot read it", unprivileged);
    chmod (scratch.file ("in.wav").getFullPathName().toRawUTF8(), 0644);

    const auto locked = scratch.file ("locked");
    locked.createDirectory();
    // Mode 0555 lets the folder be listed but not written; expectRefusal uses only EXPECT, so the
    // restore at the end always runs.
    chmod (locked.getFullPathName().toRawUTF8(), 0555);
    expectRefusal (words ({ "in.wav", "locked/out.wav" }), 1,
                   "cannot write the output in " + locked.getFullPathName() + " (Permission denied)", unprivileged);
    chmod (locked.getFullPathName().toRawUTF8(), 0755);
}

TEST_F (VeskRenderErrors, EveryDestinationIsCheckedBeforeTheRender)
{
    // Two minutes in one-sample blocks take far more processor time than the budget below, which a
    // refusal before the render stays well within: a render that ran first is killed.
    ASSERT_TRUE (writeAudio (scratch.file ("long.flac"), impulse (1, 48000 * 120, 100), 48000.0, AudioFileType::flac, 16));
    const auto locked = scratch.file ("locked");
    locked.createDirectory();
    chmod (locked.getFullPathName().toRawUTF8(), 0555);
    // 252 + 4 = 256 bytes, one past the 255 a name holds.
    const auto tooLong = juce::String::repeatedString ("n", 252); // with ".wav" or ".csv", one byte past the longest name
    ChildLimits limits;
    limits.cpuSeconds = 3;
    limits.permissionsBindTheSuperUser = true;

    struct Case
    {
        juce::StringArray destinations;
        juce::String message;
    };
    const Case cases[] = {
        { words ({ "out.wav", "--onsets", "locked/hits.csv" }),
          "cannot write the hit report in " + locked.getFullPathName() + " (Permission denied)" },
        { words ({ "locked/out.wav", "--onsets", "hits.csv" }),
          "cannot write the output in " + locked.getFullPathName() + " (Permission denied)" },
        { words ({ "out.wav", "--onsets", (tooLong + ".csv").toRawUTF8() }), "the name is too long for the file system" },
        { words ({ (tooLong + ".wav").toRawUTF8(), "--onsets", "hits.csv" }), "the name is too long for the file system" },
        { words ({ "out.wav", "--onsets", "folder" }), "hit report " + scratch.file ("folder").getFullPathName() + " is a directory" },
        { words ({ "--onsets", "nowhere/hits.csv" }),
          "hit report folder " + scratch.file ("nowhere").getFullPathName() + " does not exist" },
        { words ({ "out.wav", "--onsets", "out.wav" }), "the output and the hit report are the same file" },
    };
    for (const auto& c : cases)
    {
        // Every case renders the long file in one-sample blocks, so a check made only after the
        // render would hit the CPU limit instead of giving its message.
        auto arguments = words ({ "long.flac", "--block", "1" });
        arguments.addArray (c.destinations);
        expectRefusal (arguments, 1, c.message, limits);
    }
    chmod (locked.getFullPathName().toRawUTF8(), 0755);
}

TEST_F (VeskRenderErrors, AWriteCutShortFailsTheRenderAndKeepsTheEarlierFiles)
{
    // 6 s of clicks and the 2 s tail: 2.3 MB of 24-bit audio, and a report of 20 onsets.
    ASSERT_TRUE (writeAudio (scratch.file ("clicks.wav"), clickTrain (2, 48000 * 6, 14400), 48000.0, AudioFileType::wav, 16));
    // An unlimited run gives the reference files and their sizes for the limits below.
    const auto complete = runVeskRender (words ({ "clicks.wav", "complete.wav", "--onsets", "complete.csv" }), scratch.folder());
    ASSERT_EQ (complete.exitCode, 0) << complete.err;
    const auto audioSize = (rlim_t) scratch.file ("complete.wav").getSize();
    const auto reportSize = (rlim_t) scratch.file ("complete.csv").getSize();
    ASSERT_GT (reportSize, 500u) << "the report must outgrow the error message, which the limit binds too";

    scratch.file ("out.wav").replaceWithText ("yesterday's render");
    scratch.file ("hits.csv").replaceWithText ("yesterday's hits");
    const auto both = words ({ "clicks.wav", "out.wav", "--onsets", "hits.csv" });
    // The same message for each cut in the audio file, wherever the write stops.
    const auto audioFailure = "writing " + scratch.file ("out.wav").getFullPathName() + " failed (File too large); nothing was written";
    struct Case
    {
        const char* where;
        juce::StringArray arguments;
        rlim_t fileSizeLimit;
        juce::String message;
    };
    // The limits cut the audio after 1000 bytes, halfway, 16000 bytes before the end, and one byte
    // short.
    const Case cases[] = {
        { "the first block", both, 1000, audioFailure },
        { "the middle", both, audioSize / 2, audioFailure },
        { "the last buffer", both, audioSize - 16000, audioFailure },
        { "the last byte", both, audioSize - 1, audioFailure },
        { "the report's last byte", words ({ "clicks.wav", "--onsets", "hits.csv" }), reportSize - 1,
          "writing " + scratch.file ("hits.csv").getFullPathName() + " failed (File too large); nothing was written" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        ChildLimits limits;
        limits.fileSizeBytes = c.fileSizeLimit;
        expectRefusal (c.arguments, 1, c.message, limits);
        // Each failed run must leave both earlier files as they were.
        EXPECT_EQ (scratch.file ("out.wav").loadFileAsString(), "yesterday's render");
        EXPECT_EQ (scratch.file ("hits.csv").loadFileAsString(), "yesterday's hits");
    }

    // Exactly enough room is no failure, and gives the same files.
    ChildLimits exactFit;
    // The limit equals the audio file's size; the run must pass and match the unlimited run byte
    // for byte.
    exactFit.fileSizeBytes = audioSize;
    const auto fitted = runVeskRender (both, scratch.folder(), exactFit);
    EXPECT_EQ (fitted.exitCode, 0) << fitted.err;
    juce::MemoryBlock expected, written;
    scratch.file ("complete.wav").loadFileAsData (expected);
    scratch.file ("out.wav").loadFileAsData (written);
    EXPECT_TRUE (written == expected);
    EXPECT_EQ (scratch.file ("hits.csv").loadFileAsString(), scratch.file ("complete.csv").loadFileAsString());
}

TEST_F (VeskRenderErrors, SampleRatesOutsideTheRangeAreRefusedBeforeAnythingIsPrepared)
{
    // Should the check ever go, a 100 MHz render fails its allocations under this limit instead of
    // taking the machine's memory (AddressSanitizer reserves more than that and stops it itself).
    ChildLimits limits;
    // The limit is 4 << 30 bytes, that is 4 GiB, applied only when the build has no
    // AddressSanitizer.
    if (! addressSanitizer)
        limits.addressSpaceBytes = (rlim_t) 4 << 30;

    // One rate far above the range, one just above 384000 and one just below 8000.
    for (const int rate : { 100000000, 384001, 7999 })
    {
        const auto name = "claims" + juce::String (rate) + ".wav";
        ASSERT_TRUE (writeWavClaimingRate (scratch.file (name), rate));
        expectRefusal (words ({ name.toRawUTF8(), "out.wav", "--onsets", "hits.csv" }), 1,
                       name + " claims a sample rate of " + juce::String (rate) + " Hz; rates from 8000 to 384000 Hz can be rendered",
                       limits);
    }
}

TEST_F (VeskRenderErrors, AnInterruptedRenderRemovesItsPartialFile)
{
    // Long enough (one-sample blocks over 40 s) that the interrupt arrives mid-render.
    ASSERT_TRUE (writeAudio (scratch.file ("long.wav"), impulse (1, 48000 * 40, 100), 48000.0, AudioFileType::wav, 16));
    const auto before = scratch.contents();

    RenderProcess process (words ({ "long.wav", "out.wav", "--block", "1" }), scratch.folder());
    // Polls every 10 ms, up to 3000 times (about 30 s), for the folder's listing to change, which
    // the render's temporary output does.
    for (int wait = 0; wait < 3000 && scratch.contents() == before; ++wait)
        juce::Thread::sleep (10); // until the temporary file appears
    ASSERT_NE (scratch.contents(), before) << "the render never opened its output";
    // Interrupting only once a file exists means the cleanup of a real partial file is what gets
    // tested.
    process.interrupt();
    const auto result = process.wait();

    // 130 is the conventional exit status for an interrupt: 128 plus signal 2.
    EXPECT_EQ (result.exitCode, 130) << result.err;
    EXPECT_TRUE (result.err.contains ("interrupted; nothing was written")) << result.err;
    // The listing equals the one taken before the render, so the temporary is gone and no out.wav
    // was created.
    EXPECT_EQ (scratch.contents(), before);
}
