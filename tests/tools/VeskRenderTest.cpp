// vesk-render run as a program, the way a producer batch-processes stems with it.
#include "PluginProcessor.h"
#include "support/DrumLoop.h"
#include "tools/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace RenderTestSupport;

namespace
{
// Sample rate for the generated inputs, so 48000 samples make one second of audio.
constexpr double rate = 48000.0;
constexpr int tailSamples = 96000; // 2 s at 48 kHz

// Builds a StringArray from a braced list, so a run's command-line options can be written as one
// literal and appended with addArray.
juce::StringArray words (std::initializer_list<juce::String> list)
{
    juce::StringArray result;
    for (const auto& word : list)
        result.add (word);
    return result;
}

/** Options under which neither module touches the signal: the output is the delayed input. */
juce::StringArray dryOnly() { return words ({ "--set", "rsEnable=off", "--set", "vsEnable=off", "--bits", "32f" }); }

/** Indices of the non-zero samples of a channel. */
std::vector<int> nonZeroPositions (const juce::AudioBuffer<float>& audio, int channel)
{
    // Compares exactly against 0.0f, so any leakage or ringing around an impulse shows up as an
    // extra position.
    std::vector<int> positions;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (audio.getSample (channel, i) != 0.0f)
            positions.push_back (i);
    return positions;
}

// Runs vesk-render with --list-params in front of the given options and returns stdout; on a
// non-zero exit it still returns the text, so the caller's comparison fails with the stderr shown
// here.
juce::String listParams (const juce::StringArray& options, const juce::File& folder)
{
    auto arguments = words ({ "--list-params" });
    arguments.addArray (options);
    const auto result = runVeskRender (arguments, folder);
    EXPECT_EQ (result.exitCode, 0) << result.err;
    return result.out;
}

/** The VALUE field of one parameter's line in a --list-params listing. */
juce::String listedValue (const juce::String& listing, const juce::String& id)
{
    juce::StringArray lines;
    lines.addLines (listing);
    // The header row fixes where the VALUE column starts; every row is read from that column,
    // which assumes the listing is aligned in fixed-width columns.
    const int valueColumn = lines[0].indexOf ("VALUE");
    for (const auto& line : lines)
        if (line.upToFirstOccurrenceOf (" ", false, false) == id)
            return line.substring (valueColumn).upToFirstOccurrenceOf ("  ", false, false).trimEnd();
    return {};
}

// Each test gets its own fixture instance, hence its own ScratchFolder; lastRun holds the result
// of the most recent render so a test can inspect its stdout and stderr afterwards.
class VeskRender : public ::testing::Test
{
protected:
    /** Renders `input` (already in the scratch folder) to out.wav with `options`; expects success. */
    AudioFile render (const juce::String& input, const juce::StringArray& options, const juce::String& output = "out.wav")
    {
        // Input and output are the two positional arguments and come first; the options follow
        // them.
        auto arguments = words ({ input, output });
        arguments.addArray (options);
        lastRun = runVeskRender (arguments, scratch.folder());
        // EXPECT rather than ASSERT, so the test goes on after a failed run; callers check
        // output.readable before reading samples.
        EXPECT_EQ (lastRun.exitCode, 0) << arguments.joinIntoString (" ") << "\n" << lastRun.err;
        return readAudio (scratch.file (output));
    }

    /** Writes a drum loop, or returns false when the drum kit is missing. */
    bool writeDrumLoop (const juce::String& name, double seconds)
    {
        // Callers turn a false return into GTEST_SKIP, so machines without the drum kit skip these
        // tests instead of failing them.
        if (! DrumLoop::isAvailable())
            return false;
        return writeAudio (scratch.file (name), DrumLoop::rockPattern (rate, seconds).audio, rate);
    }

    ScratchFolder scratch;
    CommandResult lastRun;
};
} // namespace

// The output length is input + 2 s tail + shift. For 48 kHz, low latency and no compensation:
// 24000 + 96000 + 12000 = 132000 samples, with the impulse at 1234 + 12000 = 13234. Compensated
// cases must put it back at 1234 whatever the block size, including the odd sizes 7, 1, 333 and
// 1000.
TEST_F (VeskRender, LatencyCompensationPutsAnImpulseBackAtItsInputPosition)
{
    struct Case
    {
        double sampleRate;
        int channels;
        const char* latency;
        const char* block;
        bool compensated;
        int expectedShift; // where the impulse lands relative to its input position
    };
    // The raw shifts are the look-ahead in samples: 12000 at 48 kHz is 250 ms, 28800 at 48 kHz is
    // 0.6 s, and 66150 at 44.1 kHz is 1.5 s.
    const Case cases[] = {
        { rate, 2, "high", "512", true, 0 },
        { rate, 2, "low", "7", true, 0 },
        { rate, 1, "low", "1", true, 0 },
        { 44100.0, 2, "medium", "4096", true, 0 },
        { rate, 2, "low", "512", false, 12000 },
        { rate, 1, "medium", "333", false, 28800 },
        { 44100.0, 2, "high", "1000", false, 66150 },
    };
    const int inputLength = 24000, position = 1234;
    for (const auto& c : cases)
    {
        const auto description = juce::String (c.sampleRate) + " Hz, " + juce::String (c.channels) + " ch, " + c.latency + ", block "
                                 + c.block + (c.compensated ? "" : ", raw");
        // The same file name is rewritten for every case, with that case's rate and channel count.
        ASSERT_TRUE (writeAudio (scratch.file ("click.wav"), impulse (c.channels, inputLength, position), c.sampleRate));
        auto options = dryOnly();
        options.addArray (words ({ "--latency", c.latency, "--block", c.block, "--quiet" }));
        if (! c.compensated)
            options.add ("--no-compensation");

        const auto output = render ("click.wav", options);
        ASSERT_TRUE (output.readable) << description;
        EXPECT_EQ (output.sampleRate, c.sampleRate) << description;
        EXPECT_EQ (output.audio.getNumChannels(), c.channels) << description;
        EXPECT_EQ (output.audio.getNumSamples(), inputLength + juce::roundToInt (2.0 * c.sampleRate) + c.expectedShift) << description;
        for (int ch = 0; ch < c.channels; ++ch)
        {
            EXPECT_EQ (nonZeroPositions (output.audio, ch), std::vector<int> { position + c.expectedShift })
                << description << ", channel " << ch;
            // With both modules off and a 32-bit float output, the impulse's 0.5 must come through
            // bit-exact, not merely close.
            EXPECT_EQ (output.audio.getSample (ch, position + c.expectedShift), 0.5f) << description;
        }
    }
}

TEST_F (VeskRender, SampleFormats)
{
    struct Case
    {
        const char* bits;
        int expectedBits;
        bool floatingPoint;
        float tolerance;
    };
    // Each tolerance is one quantisation step: 1/32768 for 16-bit and 1/8388608 (2^23) for 24-bit.
    // Float output must be exact.
    const Case cases[] = { { "16", 16, false, 1.0f / 32768.0f }, { "24", 24, false, 1.0f / 8388608.0f }, { "32f", 32, true, 0.0f } };
    ASSERT_TRUE (writeAudio (scratch.file ("click.wav"), impulse (2, 4800, 100, 0.3f), rate));
    for (const auto& c : cases)
    {
        auto options = dryOnly();
        // dryOnly already passes "--bits 32f"; the expected bit depths only hold if the later
        // --bits wins.
        options.addArray (words ({ "--bits", c.bits, "--latency", "low" }));
        const auto output = render ("click.wav", options);
        ASSERT_TRUE (output.readable) << c.bits;
        EXPECT_EQ (output.bitsPerSample, c.expectedBits) << c.bits;
        EXPECT_EQ (output.floatingPoint, c.floatingPoint) << c.bits;
        EXPECT_NEAR (output.audio.getSample (0, 100), 0.3f, c.tolerance) << c.bits;
    }
}

TEST_F (VeskRender, ReadsAiffFlacAndOggInputs)
{
    struct Case
    {
        const char* name;
        AudioFileType type;
        int bits;
        int allowedShift; // Vorbis may move a click's peak by a sample or two
    };
    const Case cases[] = {
        { "click.aiff", AudioFileType::aiff, 24, 0 },
        { "click.flac", AudioFileType::flac, 24, 0 },
        { "click.ogg", AudioFileType::ogg, 16, 2 },
    };
    const int inputLength = 9600, position = 2000;
    for (const auto& c : cases)
    {
        ASSERT_TRUE (writeAudio (scratch.file (c.name), impulse (2, inputLength, position, 0.8f), rate, c.type, c.bits)) << c.name;
        auto options = dryOnly();
        options.addArray (words ({ "--latency", "low" }));
        const auto output = render (c.name, options);
        ASSERT_TRUE (output.readable) << c.name;
        // Compensated low latency adds no shift, so the length is 9600 + 96000 = 105600 samples.
        EXPECT_EQ (output.audio.getNumSamples(), inputLength + tailSamples) << c.name;
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* samples = output.audio.getReadPointer (ch);
            // The peak is found by absolute value, so a lossy decoder that flips or spreads the
            // click still yields its position. The 0.4 floor is half the written 0.8.
            const auto peak = std::max_element (samples, samples + output.audio.getNumSamples(),
                                                [] (float a, float b) { return std::abs (a) < std::abs (b); });
            EXPECT_NEAR ((int) (peak - samples), position, c.allowedShift) << c.name;
            EXPECT_GT (std::abs (*peak), 0.4f) << c.name;
        }
    }
}

TEST_F (VeskRender, SummaryLineAndQuietRuns)
{
    ASSERT_TRUE (writeAudio (scratch.file ("click.wav"), impulse (2, 24000, 100), rate));
    render ("click.wav", words ({ "--latency", "low" }));
    juce::StringArray lines;
    lines.addLines (lastRun.out.trimEnd());
    ASSERT_EQ (lines.size(), 1) << lastRun.out;
    // 24000 samples at 48 kHz is 0.5 s of input; with the 2 s tail that gives 2.50 s.
    EXPECT_TRUE (lines[0].startsWith ("out.wav: 2.50 s, ")) << lines[0]; // 0.5 s of input and the 2 s tail
    for (const auto* part : { " onsets detected, ", " swell events, ", " Volume Shape voices, ", "x real time" })
        EXPECT_TRUE (lines[0].contains (part)) << lines[0];
    EXPECT_EQ (lastRun.err, "") << "no progress bar when stderr is not a terminal";

    // --quiet must silence both streams: no summary line on stdout and nothing on stderr.
    render ("click.wav", words ({ "--latency", "low", "--quiet" }), "quiet.wav");
    EXPECT_EQ (lastRun.out, "");
    EXPECT_EQ (lastRun.err, "");
}

TEST_F (VeskRender, ReplacesAnExistingOutputWithoutLeavingTemporaryFiles)
{
    ASSERT_TRUE (writeAudio (scratch.file ("click.wav"), impulse (2, 4800, 100), rate));
    // A stale non-audio file sits where the output goes; the render must overwrite it.
    scratch.file ("out.wav").replaceWithText ("yesterday's render");
    const auto output = render ("click.wav", dryOnly());
    EXPECT_TRUE (output.readable);
    // Exactly these two names means nothing else, such as a temporary file, was left in the
    // folder.
    EXPECT_EQ (scratch.contents(), words ({ "click.wav", "out.wav" }));
}

TEST_F (VeskRender, IntegerOutputWarnsAboutClippedSamples)
{
    ASSERT_TRUE (writeAudio (scratch.file ("click.wav"), impulse (2, 4800, 100), rate));
    auto loud = dryOnly();
    // 12 dB of gain raises the 0.5 impulse to 0.5 × 10^(12/20) ≈ 1.99, past full scale.
    loud.addArray (words ({ "--set", "outputGain=12", "--latency", "low" }));

    auto clipped = loud;
    clipped.addArray (words ({ "--bits", "24" }));
    const auto integerOutput = render ("click.wav", clipped);
    // Two clipped samples are the impulse on each of the two channels.
    EXPECT_TRUE (lastRun.err.contains ("warning: 2 samples beyond full scale were clipped in the 24-bit output")) << lastRun.err;
    EXPECT_NEAR (integerOutput.audio.getSample (0, 100), 1.0f, 1e-6f);

    // The same gain with the float output from dryOnly keeps the ≈1.99 value and prints no
    // warning.
    const auto floatOutput = render ("click.wav", loud, "float.wav");
    EXPECT_EQ (lastRun.err, "");
    EXPECT_NEAR (floatOutput.audio.getSample (0, 100), 0.5f * std::pow (10.0f, 12.0f / 20.0f), 1e-5f);
}

TEST_F (VeskRender, StateFileReachesTheRenderAndSetOverridesIt)
{
    {
        // The processor lives in an inner scope, so only the saved state file outlasts it into the
        // renders.
        VeskAudioProcessor saved;
        const std::pair<const char*, float> values[] = {
            { "outputGain", -6.0f }, { "rsEnable", 0.0f }, { "vsEnable", 0.0f }, { "latencyMode", 0.0f }
        };
        // Each value is given in the parameter's own units and converted to the host's 0 to 1
        // range before it is set.
        for (const auto& [id, value] : values)
        {
            auto* parameter = saved.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
        juce::MemoryBlock block;
        saved.getStateInformation (block);
        ASSERT_TRUE (scratch.file ("quiet.vstate").replaceWithData (block.getData(), block.getSize()));
    }
    ASSERT_TRUE (writeAudio (scratch.file ("click.wav"), impulse (2, 4800, 100), rate));

    const auto fromState = render ("click.wav", words ({ "--state", "quiet.vstate", "--bits", "32f", "--no-compensation" }));
    // latencyMode 0 from the state gives the 12000-sample (250 ms) low look-ahead at 48 kHz, and
    // -6 dB makes 0.5 into about 0.2506.
    EXPECT_NEAR (fromState.audio.getSample (0, 100 + 12000), 0.5f * std::pow (10.0f, -6.0f / 20.0f), 1e-6f); // the state's latency too

    // outputGain=0 overrides the state's -6 dB, so the sample is exactly 0.5. Compensation is on
    // here, so the impulse stays at 100.
    const auto overridden = render ("click.wav", words ({ "--state", "quiet.vstate", "--set", "outputGain=0", "--bits", "32f" }),
                                    "loud.wav");
    EXPECT_EQ (overridden.audio.getSample (0, 100), 0.5f);
}

TEST_F (VeskRender, SameSeedGivesTheSameBytes)
{
    if (! writeDrumLoop ("loop.wav", 4.0))
        GTEST_SKIP() << "hydrogen-drumkits is not installed";
    const auto options = words ({ "--seed", "42", "--set", "probability=0.6", "--set", "mutation=0.8", "--set", "rsMode=Spectral",
                                  "--set", "rsDirection=Both", "--set", "rsMix=1", "--set", "dynamics=0.5", "--bits", "32f" });
    const auto first = render ("loop.wav", options, "first.wav");
    render ("loop.wav", options, "second.wav");

    juce::MemoryBlock firstBytes, secondBytes;
    ASSERT_TRUE (scratch.file ("first.wav").loadFileAsData (firstBytes));
    ASSERT_TRUE (scratch.file ("second.wav").loadFileAsData (secondBytes));
    // Requiring audible output keeps the byte comparison from passing on two silent files.
    EXPECT_GT (first.audio.getMagnitude (0, first.audio.getNumSamples()), 0.01f);
    EXPECT_TRUE (firstBytes == secondBytes);
}

// setRandomSeed derives a second seed from the first, which must wrap at the top of the range rather
// than overflow (the sanitizer build checks that).
TEST_F (VeskRender, TheWholeSeedRangeGivesRepeatableRenders)
{
    // Clicks over quiet noise, so that every swell has a source to sound.
    auto clicks = clickTrain (2, 4 * 48000, 14400);
    // A fixed seed makes the noise, and so the input file, the same on every run.
    juce::Random noise (5);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < clicks.getNumSamples(); ++i)
            clicks.addSample (ch, i, 0.01f * (2.0f * noise.nextFloat() - 1.0f));
    ASSERT_TRUE (writeAudio (scratch.file ("clicks.wav"), clicks, rate));
    const auto options = words ({ "--set", "probability=0.5", "--set", "mutation=0.8", "--set", "rsDirection=Both", "--bits", "32f" });
    std::map<juce::String, juce::MemoryBlock> renders;
    // These are the largest and smallest signed 64-bit values.
    for (const auto* seed : { "9223372036854775807", "-9223372036854775808" })
    {
        auto seeded = options;
        seeded.addArray (words ({ "--seed", seed }));
        render ("clicks.wav", seeded, "first.wav");
        render ("clicks.wav", seeded, "second.wav");
        juce::MemoryBlock firstBytes, secondBytes;
        ASSERT_TRUE (scratch.file ("first.wav").loadFileAsData (firstBytes)) << seed;
        ASSERT_TRUE (scratch.file ("second.wav").loadFileAsData (secondBytes)) << seed;
        EXPECT_TRUE (firstBytes == secondBytes) << seed;
        renders[seed] = firstBytes;
    }
    // The map is ordered by key, so begin and rbegin are the renders of the two different seeds.
    EXPECT_FALSE (renders.begin()->second == renders.rbegin()->second) << "the seed changed nothing";
}

TEST_F (VeskRender, NamesAsLongAsTheFileSystemHolds)
{
    ASSERT_TRUE (writeAudio (scratch.file ("click.wav"), impulse (2, 4800, 100), rate));
    // A name's byte length is count × bytes per unit + 4 for the extension: 245 + 4 = 249, 251 + 4
    // = 255, and 125 × 2 + 4 = 254 for the two-byte é.
    const auto longName = [] (const juce::String& unit, int count, const char* extension)
    { return juce::String::repeatedString (unit, count) + extension; };
    const juce::String eAcute = juce::CharPointer_UTF8 ("\xc3\xa9"); // two bytes in UTF-8
    struct Case
    {
        juce::String output, report; // in bytes: at most 255
    };
    const Case cases[] = {
        { longName ("o", 245, ".wav"), longName ("r", 245, ".csv") }, // 249 bytes
        { longName ("o", 251, ".wav"), longName ("r", 251, ".csv") }, // 255 bytes
        { longName (eAcute, 125, ".wav"), longName (eAcute, 125, ".csv") },
    };
    for (const auto& c : cases)
    {
        render ("click.wav", words ({ "--onsets", c.report, "--quiet" }), c.output);
        EXPECT_TRUE (readAudio (scratch.file (c.output)).readable) << c.output;
        EXPECT_TRUE (scratch.file (c.report).loadFileAsString().startsWith ("time_s,")) << c.report;
        auto expected = words ({ "click.wav", c.output, c.report });
        // Sorted case-sensitively, since the test expects scratch.contents() in that order.
        expected.sort (false);
        EXPECT_EQ (scratch.contents().joinIntoString (" | "), expected.joinIntoString (" | "));
        // Both files are deleted so the next case's listing holds only its own names.
        scratch.file (c.output).deleteFile();
        scratch.file (c.report).deleteFile();
    }
}

TEST_F (VeskRender, RendersAtTheEdgesOfTheSampleRateRange)
{
    for (const double edge : { 8000.0, 384000.0 })
    {
        ASSERT_TRUE (writeAudio (scratch.file ("click.wav"), impulse (2, 4800, 100), edge));
        const auto output = render ("click.wav", words ({ "--latency", "low", "--quiet" }));
        ASSERT_TRUE (output.readable) << edge;
        EXPECT_EQ (output.sampleRate, edge);
        // The 2 s tail scales with the rate: 16000 samples at 8 kHz and 768000 at 384 kHz, after
        // the 4800 input samples.
        EXPECT_EQ (output.audio.getNumSamples(), 4800 + juce::roundToInt (2.0 * edge)) << edge;
    }
}

TEST_F (VeskRender, PresetByNameIsThePresetByIndex)
{
    ASSERT_TRUE (writeAudio (scratch.file ("click.wav"), impulse (2, 24000, 100), rate));
    // Whole listings are compared, so the name match must ignore case and give the same values as
    // index 3.
    const auto byName = listParams (words ({ "--preset", "kick PUMPER" }), scratch.folder());
    EXPECT_EQ (byName, listParams (words ({ "--preset", "3" }), scratch.folder()));
    EXPECT_EQ (listParams (words ({ "--preset", "Kick Pumper" }), scratch.folder()), byName);
}

// Needs the merged factory presets: until then applyFactoryPreset changes nothing.
TEST_F (VeskRender, PresetByNameSetsItsValues)
{
    // The expected strings are compared as the listing formats them, including decimals and choice
    // texts.
    const auto listing = listParams (words ({ "--preset", "kick pumper" }), scratch.folder());
    EXPECT_EQ (listedValue (listing, "threshold"), "-22.0");
    EXPECT_EQ (listedValue (listing, "minInterval"), "120.0");
    EXPECT_EQ (listedValue (listing, "hiHz"), "150");
    EXPECT_EQ (listedValue (listing, "rsEnable"), "Off");
    EXPECT_EQ (listedValue (listing, "vsLength"), "450");
    EXPECT_EQ (listedValue (listing, "dynamics"), "0.500");
    EXPECT_EQ (listedValue (listing, "latencyMode"), "High (1.5 s)"); // presets leave the latency alone
}

TEST_F (VeskRender, ChoiceSetByItsText)
{
    // Choices are given by their text; "both" being listed as "Both" shows the match ignores case.
    const auto listing = listParams (words ({ "--set", "rsHarmony=Played (MIDI)", "--set", "rsDirection=both" }), scratch.folder());
    EXPECT_EQ (listedValue (listing, "rsHarmony"), "Played (MIDI)");
    EXPECT_EQ (listedValue (listing, "rsDirection"), "Both");

    // ... and it reaches the render: the low look-ahead, chosen by its full text.
    ASSERT_TRUE (writeAudio (scratch.file ("click.wav"), impulse (2, 4800, 100), rate));
    auto options = dryOnly();
    options.addArray (words ({ "--set", "latencyMode=Low (250 ms)", "--no-compensation" }));
    const auto output = render ("click.wav", options);
    // Without compensation the low look-ahead is 12000 samples at 48 kHz, so the impulse at 100
    // lands at 12100.
    EXPECT_EQ (nonZeroPositions (output.audio, 0), std::vector<int> { 100 + 12000 });
}

TEST_F (VeskRender, ListParamsListsEveryParameterID)
{
    juce::StringArray lines;
    // An empty option list lists the default parameters.
    lines.addLines (listParams ({}, scratch.folder()).trimEnd());
    lines.remove (0); // the header

    VeskAudioProcessor processor;
    juce::StringArray expectedIDs;
    for (auto* parameter : processor.getParameters())
        expectedIDs.add (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID());

    juce::StringArray listedIDs;
    for (const auto& line : lines)
        listedIDs.add (line.upToFirstOccurrenceOf (" ", false, false));
    // The count is checked against allParameters, and the IDs must match the processor's in the
    // same order.
    EXPECT_EQ (listedIDs.size(), (int) allParameters.size());
    EXPECT_EQ (listedIDs, expectedIDs);
}

TEST_F (VeskRender, InformationOptions)
{
    const auto version = runVeskRender (words ({ "--version" }), scratch.folder());
    EXPECT_EQ (version.exitCode, 0);
    EXPECT_EQ (version.out, "1.30.0\n");

    const auto help = runVeskRender (words ({ "--help" }), scratch.folder());
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.out.startsWith ("Usage: vesk-render INPUT OUTPUT [options]"));

    const auto presets = runVeskRender (words ({ "--list-presets" }), scratch.folder());
    EXPECT_EQ (presets.exitCode, 0);
    juce::StringArray lines;
    lines.addLines (presets.out.trimEnd());
    // Eight presets, numbered 0 to 7; only the first and last rows are checked by name.
    ASSERT_EQ (lines.size(), 8);
    EXPECT_EQ (lines[0].trim(), "0  Init");
    EXPECT_EQ (lines[7].trim(), "7  Aggressive Beat");
}

// Needs the merged engines: the Spectral engine builds its chord from the held MIDI notes.
TEST_F (VeskRender, MidiChordReachesTheSpectralEngine)
{
    if (! writeDrumLoop ("loop.wav", 4.0))
        GTEST_SKIP() << "hydrogen-drumkits is not installed";

    juce::MidiMessageSequence chord;
    for (const int note : { 60, 64, 67 })
    {
        chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        // 8 × 960 ticks is eight beats, which the comment puts at 4 s at 120 bpm, so the chord is
        // held for the whole loop.
        chord.addEvent (juce::MidiMessage::noteOff (1, note), 8 * 960); // 4 s at 120 bpm
    }
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (chord);
    {
        juce::FileOutputStream stream (scratch.file ("chord.mid"));
        ASSERT_TRUE (file.writeTo (stream));
    }

    // The fixed seed makes the three renders differ only in harmony and MIDI input. vsEnable is
    // off so only the Spectral engine shapes the sound.
    auto options = words ({ "--seed", "5", "--set", "rsMode=Spectral", "--set", "rsMix=1", "--set", "vsEnable=off", "--bits", "32f" });
    auto played = options;
    played.addArray (words ({ "--set", "rsHarmony=Played (MIDI)" }));
    auto withMidi = played;
    withMidi.addArray (words ({ "--midi", "chord.mid" }));
    auto unison = options;
    unison.addArray (words ({ "--set", "rsHarmony=Unison" }));

    // Three renders: with the chord, "Played (MIDI)" with no notes, and "Unison". Only the first
    // may differ.
    render ("loop.wav", withMidi, "chord.wav");
    render ("loop.wav", played, "no-midi.wav");
    render ("loop.wav", unison, "unison.wav");
    juce::MemoryBlock chordBytes, noMidiBytes, unisonBytes;
    ASSERT_TRUE (scratch.file ("chord.wav").loadFileAsData (chordBytes));
    ASSERT_TRUE (scratch.file ("no-midi.wav").loadFileAsData (noMidiBytes));
    ASSERT_TRUE (scratch.file ("unison.wav").loadFileAsData (unisonBytes));
    EXPECT_FALSE (chordBytes == noMidiBytes) << "the chord changed nothing";
    EXPECT_TRUE (noMidiBytes == unisonBytes) << "\"Played (MIDI)\" without notes should sound as \"Unison\"";
}

// With "MIDI Notes" each note-on of the --midi file is a hit at its own time, its velocity the hit's
// loudness; a chord struck at once is one hit. The input plays no part.
TEST_F (VeskRender, MidiNotesAreHitsAtTheirOwnTimesInTheHitReport)
{
    ASSERT_TRUE (writeAudio (scratch.file ("clicks.wav"), clickTrain (2, 3 * (int) rate, 9000), rate));

    // At 960 ticks a beat and 0.5 s a beat, the ticks 960, 2400 and 3840 fall at 0.5 s, 1.25 s and
    // 2.0 s. The two notes at 3840 make one hit, and the note on channel 2 is counted too.
    juce::MidiMessageSequence notes; // 960 ticks a beat at 120 bpm: 0.5 s a beat
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 960);
    notes.addEvent (juce::MidiMessage::noteOn (2, 40, (juce::uint8) 64), 2400);
    notes.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 3840);
    notes.addEvent (juce::MidiMessage::noteOn (1, 71, (juce::uint8) 20), 3840);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (notes);
    {
        juce::FileOutputStream stream (scratch.file ("notes.mid"));
        ASSERT_TRUE (file.writeTo (stream));
    }

    render ("clicks.wav", words ({ "--onsets", "hits.csv", "--set", "triggerSource=MIDI Notes", "--midi", "notes.mid", "--quiet" }));
    juce::StringArray rows;
    rows.addLines (scratch.file ("hits.csv").loadFileAsString().trimEnd());
    // Four rows: a header and three hits, because the chord at 3840 ticks counts once.
    ASSERT_EQ (rows.size(), 4) << rows.joinIntoString ("\n");
    const struct
    {
        double seconds;
        float loudness;
    } expected[] = { { 0.5, 1.0f }, { 1.25, 64.0f / 127.0f }, { 2.0, 100.0f / 127.0f } };
    for (int i = 0; i < 3; ++i)
    {
        juce::StringArray fields;
        fields.addTokens (rows[i + 1], ",", "");
        // The first field is the time in seconds, allowed one sample at 48 kHz; the third field is
        // the loudness.
        EXPECT_NEAR (fields[0].getDoubleValue(), expected[i].seconds, 1.0 / rate) << rows[i + 1];
        EXPECT_NEAR (fields[2].getFloatValue(), expected[i].loudness, 1e-4f) << rows[i + 1];
    }
}
