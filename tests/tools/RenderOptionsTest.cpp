/*
 * Checks vesk-render's command-line parser. Each test splits a command line string into words the
 * way a shell would, passes them to parseCommandLine with a fixed working directory, and checks
 * either the RenderOptions it fills in or the error text it returns. Relative file names are
 * expected to resolve against that directory, and absolute ones to come through unchanged. The
 * cases cover defaults, both the "--name value" and "--name=value" spellings, value ranges, the
 * order of settings, the "--" terminator, actions other than rendering, refusals with their
 * reasons, the usage text and the --onsets hit report.
 */
#include "vesk-render/RenderOptions.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Base that relative file arguments are expected to resolve against; expected paths are built from
// it with getChildFile, so no test needs the folder on disk.
const juce::File workingDirectory ("/stems/session");

ParsedCommandLine parse (const juce::String& commandLine)
{
    juce::StringArray arguments;
    // Splits on spaces but keeps single-quoted text as one token with its quotes still on, so
    // "--preset 'Vocal Ghost'" gives the two tokens --preset and 'Vocal Ghost'.
    arguments.addTokens (commandLine, " ", "'");
    // Drops the empty tokens that an empty command line or repeated spaces produce, so "" reaches
    // the parser as no arguments at all.
    arguments.removeEmptyStrings();
    // Unquoting comes after empties are removed, so '' survives as one empty argument; the
    // "--preset ''" refusal case depends on this order.
    for (auto& argument : arguments)
        argument = argument.unquoted();
    return parseCommandLine (arguments, workingDirectory);
}
} // namespace

// With only INPUT and OUTPUT given, every option keeps its default: blocks of 512, 24-bit integer
// output, latency compensation on, and no optional value or file set.
TEST (RenderOptions, PlainRenderTakesDefaultsAndResolvesPaths)
{
    const auto parsed = parse ("drums.wav /out/drums-vesk.wav");
    ASSERT_TRUE (parsed.error.isEmpty()) << parsed.error;
    const auto& options = parsed.options;
    EXPECT_EQ (options.action, RenderOptions::Action::render);
    EXPECT_EQ (options.input, workingDirectory.getChildFile ("drums.wav"));
    EXPECT_EQ (options.output, juce::File ("/out/drums-vesk.wav"));
    EXPECT_EQ (options.blockSize, 512);
    EXPECT_EQ (options.sampleFormat, RenderOptions::SampleFormat::int24);
    EXPECT_TRUE (options.compensateLatency);
    EXPECT_FALSE (options.quiet);
    EXPECT_FALSE (options.seed.has_value());
    EXPECT_FALSE (options.bpm.has_value());
    EXPECT_TRUE (options.settings.empty());
    EXPECT_TRUE (options.preset.isEmpty());
    EXPECT_EQ (options.stateFile, juce::File());
    EXPECT_EQ (options.midiFile, juce::File());
    EXPECT_EQ (options.keyFile, juce::File());
}

// Mixes both spellings (--bits=16 and --state=saved.bin with '=', the rest as separate words) and
// interleaves options with the positional words, which are still taken in order as INPUT, then
// OUTPUT.
TEST (RenderOptions, EveryOptionInBothSpellings)
{
    // "--seed -3" checks that a value starting with a dash is taken as the option's value rather
    // than as another option.
    const auto parsed = parse ("--bits=16 in.wav --block 64 --seed -3 --no-compensation out.wav --quiet --preset 'Vocal Ghost' "
                               "--state=saved.bin --midi chords.mid --key=kick.wav --bpm 174");
    ASSERT_TRUE (parsed.error.isEmpty()) << parsed.error;
    const auto& options = parsed.options;
    EXPECT_EQ (options.input, workingDirectory.getChildFile ("in.wav"));
    EXPECT_EQ (options.output, workingDirectory.getChildFile ("out.wav"));
    EXPECT_EQ (options.sampleFormat, RenderOptions::SampleFormat::int16);
    EXPECT_EQ (options.blockSize, 64);
    ASSERT_TRUE (options.seed.has_value());
    EXPECT_EQ (*options.seed, -3);
    EXPECT_FALSE (options.compensateLatency);
    EXPECT_TRUE (options.quiet);
    EXPECT_EQ (options.preset, "Vocal Ghost");
    EXPECT_EQ (options.stateFile, workingDirectory.getChildFile ("saved.bin"));
    EXPECT_EQ (options.midiFile, workingDirectory.getChildFile ("chords.mid"));
    EXPECT_EQ (options.keyFile, workingDirectory.getChildFile ("kick.wav"));
    // options.bpm is an optional; comparing it with 174.0 holds only when it has a value and that
    // value is 174.
    EXPECT_EQ (options.bpm, 174.0);
}

// Accepted tempo spellings: both ends of the 1 to 999 range, a fraction, a leading plus and
// exponent notation (1.2e2 is 120).
TEST (RenderOptions, TemposFromOneTo999Bpm)
{
    const std::pair<const char*, double> cases[] = {
        { "1", 1.0 }, { "--bpm=999", 999.0 }, { "128.5", 128.5 }, { "+90", 90.0 }, { "1.2e2", 120.0 }
    };
    for (const auto& [text, bpm] : cases)
    {
        const auto argument = juce::String (text);
        // A case that already starts with "--" is passed whole, as --bpm=999; any other is put
        // after "--bpm " as a separate word.
        const auto parsed = parse ("a.wav b.wav " + (argument.startsWith ("--") ? argument : "--bpm " + argument));
        ASSERT_TRUE (parsed.error.isEmpty()) << text << ": " << parsed.error;
        EXPECT_EQ (parsed.options.bpm, bpm) << text;
    }
}

TEST (RenderOptions, BitDepths)
{
    // 32f and 32F both select 32-bit float; bitsPerSample maps the chosen format back to its bit
    // count.
    const std::pair<const char*, int> cases[] = { { "16", 16 }, { "24", 24 }, { "32f", 32 }, { "32F", 32 } };
    for (const auto& [text, bits] : cases)
    {
        const auto parsed = parse (juce::String ("a.wav b.wav --bits ") + text);
        ASSERT_TRUE (parsed.error.isEmpty()) << text << ": " << parsed.error;
        EXPECT_EQ (bitsPerSample (parsed.options.sampleFormat), bits) << text;
    }
}

// --latency LOW becomes a latencyMode setting of "0" at its own place among the --set settings, so
// the later latencyMode=2 comes after it. A setting splits only at its first '=', so x=y=z gives
// ID x and value y=z.
TEST (RenderOptions, SettingsAndLatencyKeepCommandLineOrder)
{
    const auto parsed = parse ("a.wav b.wav --set rsMix=0.5 --latency LOW --set latencyMode=2 --set 'rsHarmony=Played (MIDI)' --set x=y=z");
    ASSERT_TRUE (parsed.error.isEmpty()) << parsed.error;
    const auto& settings = parsed.options.settings;
    // Five settings: the four --set options plus the one --latency adds.
    ASSERT_EQ (settings.size(), 5u);
    const std::pair<const char*, const char*> expected[] = {
        { "rsMix", "0.5" }, { "latencyMode", "0" }, { "latencyMode", "2" }, { "rsHarmony", "Played (MIDI)" }, { "x", "y=z" },
    };
    for (size_t i = 0; i < settings.size(); ++i)
    {
        EXPECT_EQ (settings[i].parameterID, expected[i].first) << i;
        EXPECT_EQ (settings[i].value, expected[i].second) << i;
    }
}

// After "--", every word is positional even if it starts with a dash; options before it, such as
// --quiet, still apply.
TEST (RenderOptions, DoubleDashEndsOptions)
{
    const auto parsed = parse ("--quiet -- -take1.wav --bits.wav");
    ASSERT_TRUE (parsed.error.isEmpty()) << parsed.error;
    EXPECT_EQ (parsed.options.input, workingDirectory.getChildFile ("-take1.wav"));
    EXPECT_EQ (parsed.options.output, workingDirectory.getChildFile ("--bits.wav"));
    EXPECT_TRUE (parsed.options.quiet);
}

// Both ends of the signed 64-bit range and zero must parse; juce::String prints each one in
// decimal for the command line.
TEST (RenderOptions, SeedsSpanTheSigned64BitRange)
{
    for (const auto seed : { std::numeric_limits<juce::int64>::max(), std::numeric_limits<juce::int64>::min(), (juce::int64) 0 })
    {
        const auto parsed = parse ("a.wav b.wav --seed " + juce::String (seed));
        ASSERT_TRUE (parsed.error.isEmpty()) << seed << ": " << parsed.error;
        EXPECT_EQ (parsed.options.seed, seed);
    }
}

// These actions need no INPUT or OUTPUT. Help wins even over an unknown option and a bad --bits
// value, --version is accepted after positional words, and --list-params accepts a preset and
// settings beside it.
TEST (RenderOptions, ActionsOtherThanRendering)
{
    struct Case
    {
        const char* commandLine;
        RenderOptions::Action action;
    };
    const Case cases[] = {
        { "--help", RenderOptions::Action::help },
        { "-h", RenderOptions::Action::help },
        { "--bogus --bits 7 --help", RenderOptions::Action::help }, // help answers even a broken command line
        { "in.wav out.wav --version", RenderOptions::Action::version },
        { "--list-presets", RenderOptions::Action::listPresets },
        { "--preset 3 --set rsMix=1 --list-params", RenderOptions::Action::listParams },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parse (c.commandLine);
        EXPECT_TRUE (parsed.error.isEmpty()) << c.commandLine << ": " << parsed.error;
        EXPECT_EQ (parsed.options.action, c.action) << c.commandLine;
    }
}

// Each case checks only that the error contains the expected text, so some cases give just the
// part of the message at issue.
TEST (RenderOptions, MalformedCommandLinesAreRefusedWithTheReason)
{
    struct Case
    {
        const char* commandLine;
        const char* expectedError;
    };
    // "-- --help" makes --help the INPUT name, so it misses OUTPUT instead of showing help. The
    // seed cases are one past the largest and one below the smallest 64-bit value, and "--bpm="
    // with an empty value is refused as a bad tempo, unlike a bare trailing --bpm, which needs a
    // value.
    const Case cases[] = {
        { "", "missing INPUT and OUTPUT" },
        { "in.wav", "missing OUTPUT" },
        { "a.wav b.wav c.wav", "unexpected argument \"c.wav\"" },
        { "-- --help", "missing OUTPUT" },
        { "a.wav b.wav --frobnicate", "unknown option \"--frobnicate\"" },
        { "a.wav b.wav --bits 8", "--bits takes 16, 24 or 32f" },
        { "a.wav b.wav --bits 32", "--bits takes 16, 24 or 32f" },
        { "a.wav b.wav --block 0", "--block takes a whole number of samples from 1 to 65536" },
        { "a.wav b.wav --block 65537", "from 1 to 65536" },
        { "a.wav b.wav --block 2.5", "from 1 to 65536" },
        { "a.wav b.wav --seed 12abc", "--seed takes a whole number" },
        { "a.wav b.wav --seed 9223372036854775808", "--seed takes a whole number from -9223372036854775808 to 9223372036854775807" },
        { "a.wav b.wav --seed -9223372036854775809", "--seed takes a whole number from -9223372036854775808 to 9223372036854775807" },
        { "a.wav b.wav --latency fast", "--latency takes low, medium or high" },
        { "a.wav b.wav --bpm 0", "--bpm takes a tempo in BPM from 1 to 999 (got \"0\")" },
        { "a.wav b.wav --bpm -5", "--bpm takes a tempo in BPM from 1 to 999 (got \"-5\")" },
        { "a.wav b.wav --bpm nan", "--bpm takes a tempo in BPM from 1 to 999 (got \"nan\")" },
        { "a.wav b.wav --bpm 1000", "--bpm takes a tempo in BPM from 1 to 999 (got \"1000\")" },
        { "a.wav b.wav --bpm 0.999", "--bpm takes a tempo in BPM from 1 to 999" },
        { "a.wav b.wav --bpm 120bpm", "--bpm takes a tempo in BPM from 1 to 999" },
        { "a.wav b.wav --bpm=", "--bpm takes a tempo in BPM from 1 to 999" },
        { "a.wav b.wav --bpm", "--bpm needs a value" },
        { "a.wav b.wav --set rsMix", "--set takes ID=VALUE" },
        { "a.wav b.wav --set =0.5", "--set takes ID=VALUE" },
        { "a.wav b.wav --quiet=yes", "--quiet takes no value" },
        { "a.wav b.wav --preset", "--preset needs a value" },
        { "a.wav b.wav --preset ''", "--preset needs a value" },
        { "a.wav b.wav --state=", "--state needs a file name" },
        { "a.wav b.wav --key=", "--key needs a file name" },
        { "--list-presets --list-params", "choose one of --list-presets and --list-params" },
        { "--list-params in.wav", "the listing options take no INPUT or OUTPUT" },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parse (c.commandLine);
        // The whole command line and the actual error are printed on failure, so a message change
        // shows its new wording.
        EXPECT_TRUE (parsed.error.contains (c.expectedError)) << "'" << c.commandLine << "' gave: " << parsed.error;
    }
}

// Only checks that each option name appears somewhere in the usage text, not how it is described.
TEST (RenderOptions, UsageNamesEveryOption)
{
    const auto usage = usageText();
    for (const auto* option : { "--preset", "--state", "--set", "--latency", "--midi", "--bpm", "--key", "--seed", "--bits",
                                "--no-compensation", "--block", "--quiet", "--list-presets", "--list-params", "--help", "--version" })
        EXPECT_TRUE (usage.contains (option)) << option;
}

// With --onsets naming a report file, one positional word is enough: it becomes INPUT and OUTPUT
// stays an empty File. With both given, OUTPUT is still written.
TEST (RenderOptions, AHitReportMakesTheOutputAudioOptional)
{
    const auto reportOnly = parse ("drums.wav --onsets hits.csv");
    ASSERT_TRUE (reportOnly.error.isEmpty()) << reportOnly.error;
    EXPECT_EQ (reportOnly.options.onsetsFile, workingDirectory.getChildFile ("hits.csv"));
    EXPECT_EQ (reportOnly.options.output, juce::File());

    const auto both = parse ("--onsets=/reports/hits.csv drums.wav out.wav");
    ASSERT_TRUE (both.error.isEmpty()) << both.error;
    EXPECT_EQ (both.options.onsetsFile, juce::File ("/reports/hits.csv"));
    EXPECT_EQ (both.options.output, workingDirectory.getChildFile ("out.wav"));

    // These compare the whole message, unlike the contains check above: an option alone still
    // misses INPUT, --onsets at the end needs a value, and one positional word without --onsets
    // misses OUTPUT.
    EXPECT_EQ (parse ("--onsets hits.csv").error, "missing INPUT");
    EXPECT_EQ (parse ("drums.wav --onsets").error, "--onsets needs a value");
    EXPECT_EQ (parse ("drums.wav").error, "missing OUTPUT");
}
