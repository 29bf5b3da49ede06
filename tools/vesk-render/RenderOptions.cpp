/*
 * Parses the arguments after the program name into RenderOptions and supplies the helpers for bit
 * depth and the usage text. --help and --version are looked for first and win over everything
 * before "--". Otherwise each argument is either a positional or an option found in a table that
 * pairs its name with a handler. The handler writes into the options or returns an error, and the
 * first error ends parsing. The positionals are checked last, against the action and whether a hit
 * report is wanted, and only then become INPUT and OUTPUT.
 */
#include "vesk-render/RenderOptions.h"

#include "dsp/BlockOnsets.h"
#include "dsp/NoteValues.h"
#include "dsp/ProcessorParameters.h"
#include "vesk-render/NumberText.h"
#include "vesk-render/ValueText.h"

#include <functional>
#include <limits>

namespace
{
// The cap --block accepts; the static_assert below keeps it within what BlockOnsets reports as one
// complete block, so raising it past that stops the build rather than losing onsets.
constexpr int largestBlockSize = 65536;
static_assert (largestBlockSize <= BlockOnsets::longestCompleteBlock, "the hit report must hold every onset of a block");

/** Applies one option's value to the options; returns an error text, empty when it fits. */
using OptionHandler = std::function<juce::String (RenderOptions&, const juce::String& value)>;

// One row of the option table; when takesValue is false the handler is called with an empty value
// and ignores it.
struct OptionSpec
{
    const char* name;
    bool takesValue;
    OptionHandler apply;
};

// Repeating the same listing option is accepted, but mixing them is not: "--list-presets
// --list-params" fails on the second, since the action is no longer render and differs from it.
juce::String setListing (RenderOptions& options, RenderOptions::Action listing)
{
    if (options.action != RenderOptions::Action::render && options.action != listing)
        return "choose one of --list-presets and --list-params";
    options.action = listing;
    return {};
}

// Only the "ID=VALUE" form is checked here; whether the ID names a parameter and the value fits it
// is left to SessionSetup. Assignments are kept in command-line order so later ones win.
juce::String parseSetting (RenderOptions& options, const juce::String& assignment)
{
    const auto split = ValueText::splitAssignment (assignment);
    if (split.error.isEmpty())
        options.settings.push_back ({ split.parameterID, split.value });
    return split.error;
}

// The mode is the word's index, matched ignoring case after trimming: "High" gives 2, stored as
// the text "2" for latencyMode in the same list as --set, so the later of the two wins.
juce::String parseLatency (RenderOptions& options, const juce::String& text)
{
    const juce::StringArray modes { "low", "medium", "high" };
    const int mode = modes.indexOf (text.trim(), true);
    if (mode < 0)
        return "--latency takes low, medium or high (got \"" + text + "\")";
    options.settings.push_back ({ ProcessorParameters::latencyMode.id, juce::String (mode) });
    return {};
}

// Trimmed and lower-cased first, so " 32F " selects float32; a later --bits replaces an earlier
// one.
juce::String parseBits (RenderOptions& options, const juce::String& text)
{
    using Format = RenderOptions::SampleFormat;
    const auto bits = text.trim().toLowerCase();
    if (bits == "16")
        options.sampleFormat = Format::int16;
    else if (bits == "24")
        options.sampleFormat = Format::int24;
    else if (bits == "32f")
        options.sampleFormat = Format::float32;
    else
        return "--bits takes 16, 24 or 32f (got \"" + text + "\")";
    return {};
}

// Both the parse failure and the range are rejected here, so the cast below cannot narrow: "0" and
// "65537" both fail.
juce::String parseBlockSize (RenderOptions& options, const juce::String& text)
{
    const auto size = NumberText::parseInteger (text);
    if (! size || *size < 1 || *size > largestBlockSize)
        return "--block takes a whole number of samples from 1 to " + juce::String (largestBlockSize) + " (got \"" + text + "\")";
    options.blockSize = (int) *size;
    return {};
}

// Any value NumberText::parseInteger returns is kept; the error only spells out the juce::int64
// range for the user.
juce::String parseSeed (RenderOptions& options, const juce::String& text)
{
    const auto seed = NumberText::parseInteger (text);
    if (! seed)
        return "--seed takes a whole number from " + juce::String (std::numeric_limits<juce::int64>::min()) + " to "
               + juce::String (std::numeric_limits<juce::int64>::max()) + " (got \"" + text + "\")";
    options.seed = *seed;
    return {};
}

// The range test is NoteValues::isUsableTempo; the message prints its bounds cast to int, so a
// fractional bound would show truncated.
juce::String parseTempo (RenderOptions& options, const juce::String& text)
{
    const auto bpm = NumberText::parseNumber (text);
    if (! bpm || ! NoteValues::isUsableTempo (*bpm))
        return "--bpm takes a tempo in BPM from " + juce::String ((int) NoteValues::slowestBpm) + " to "
               + juce::String ((int) NoteValues::fastestBpm) + " (got \"" + text + "\")";
    options.bpm = *bpm;
    return {};
}

// The stored value is trimmed, so " 2 " becomes "2", and a value of only spaces counts as missing.
juce::String requireText (juce::String& destination, const char* option, const juce::String& text)
{
    if (text.trim().isEmpty())
        return juce::String (option) + " needs a value";
    destination = text.trim();
    return {};
}

// The path is not trimmed; a relative one is resolved against workingDirectory, so "out/a.wav"
// becomes a child of it.
juce::String requireFile (juce::File& destination, const char* option, const juce::String& path, const juce::File& workingDirectory)
{
    if (path.isEmpty())
        return juce::String (option) + " needs a file name";
    destination = workingDirectory.getChildFile (path);
    return {};
}

// Built once per parse because the file handlers capture workingDirectory; the table order plays
// no part in what is applied first.
std::vector<OptionSpec> optionTable (const juce::File& workingDirectory)
{
    using Options = RenderOptions;
    // Turns a pointer to one of the File members into a handler, so --state, --midi, --key and
    // --onsets share requireFile and differ only in the member and the name used in errors.
    const auto fileOption = [workingDirectory] (juce::File Options::*member, const char* option)
    {
        return [=] (Options& o, const juce::String& v) { return requireFile (o.*member, option, v, workingDirectory); };
    };
    return {
        { "--preset", true, [] (Options& o, const juce::String& v) { return requireText (o.preset, "--preset", v); } },
        { "--state", true, fileOption (&Options::stateFile, "--state") },
        { "--set", true, parseSetting },
        { "--latency", true, parseLatency },
        { "--midi", true, fileOption (&Options::midiFile, "--midi") },
        { "--bpm", true, parseTempo },
        { "--key", true, fileOption (&Options::keyFile, "--key") },
        { "--onsets", true, fileOption (&Options::onsetsFile, "--onsets") },
        { "--seed", true, parseSeed },
        { "--bits", true, parseBits },
        { "--block", true, parseBlockSize },
        { "--no-compensation", false, [] (Options& o, const juce::String&) { o.compensateLatency = false; return juce::String(); } },
        { "--quiet", false, [] (Options& o, const juce::String&) { o.quiet = true; return juce::String(); } },
        { "--list-presets", false, [] (Options& o, const juce::String&) { return setListing (o, Options::Action::listPresets); } },
        { "--list-params", false, [] (Options& o, const juce::String&) { return setListing (o, Options::Action::listParams); } },
    };
}

// Names are compared whole and with case, so "--pre" and "--Preset" are unknown; the pointer
// returned points into `table` and is valid only while that vector lives.
const OptionSpec* findOption (const std::vector<OptionSpec>& table, const juce::String& name)
{
    for (const auto& option : table)
        if (name == option.name)
            return &option;
    return nullptr;
}

/** --help and --version answer at once, whatever else the command line holds. */
std::optional<RenderOptions::Action> informationRequest (const juce::StringArray& arguments)
{
    // Stops at "--" so that, in "-- --help", the second argument is treated as a file name; "-h"
    // is recognised only here, not in the table.
    for (const auto& argument : arguments)
    {
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h")
            return RenderOptions::Action::help;
        if (argument == "--version")
            return RenderOptions::Action::version;
    }
    return std::nullopt;
}

// For a render, INPUT is always required and OUTPUT only when no hit report is asked for: with
// --onsets, ["a.wav"] passes; without it, the same gives "missing OUTPUT".
juce::String checkPositionals (const RenderOptions& options, const juce::StringArray& positionals)
{
    if (options.action != RenderOptions::Action::render)
        return positionals.isEmpty() ? juce::String() : "the listing options take no INPUT or OUTPUT (got \"" + positionals[0] + "\")";
    // With a hit report to write, the output audio is optional.
    const bool outputOptional = options.onsetsFile != juce::File();
    if (positionals.isEmpty())
        return outputOptional ? "missing INPUT" : "missing INPUT and OUTPUT";
    if (positionals.size() < 2 && ! outputOptional)
        return "missing OUTPUT";
    if (positionals.size() > 2)
        return "unexpected argument \"" + positionals[2] + "\" (INPUT and OUTPUT are already given)";
    return {};
}
} // namespace

// Values are taken verbatim, so "--seed -5" takes "-5" as the seed even though it starts with "-".
ParsedCommandLine parseCommandLine (const juce::StringArray& arguments, const juce::File& workingDirectory)
{
    ParsedCommandLine parsed;
    auto& options = parsed.options;
    if (const auto request = informationRequest (arguments))
    {
        options.action = *request;
        return parsed;
    }

    const auto table = optionTable (workingDirectory);
    juce::StringArray positionals;
    bool optionsEnded = false;

    for (int index = 0; index < arguments.size(); ++index)
    {
        const auto& argument = arguments[index];
        // A lone "-" and anything after "--" are positionals.
        if (optionsEnded || ! argument.startsWith ("-") || argument == "-")
        {
            positionals.add (argument);
            continue;
        }
        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        // Only the first "=" splits: "--set=gain=3" gives the name "--set" and the value "gain=3".
        const int equals = argument.indexOfChar ('=');
        const auto name = equals < 0 ? argument : argument.substring (0, equals);
        const auto* option = findOption (table, name);
        if (option == nullptr)
        {
            parsed.error = "unknown option \"" + name + "\"";
            return parsed;
        }

        juce::String value;
        if (equals >= 0)
        {
            // A flag given a value, such as "--quiet=1", is an error rather than being ignored.
            if (! option->takesValue)
            {
                parsed.error = name + " takes no value";
                return parsed;
            }
            value = argument.substring (equals + 1);
        }
        else if (option->takesValue)
        {
            // An option that needs a value and is the last argument fails here instead of reading
            // past the end.
            if (index + 1 >= arguments.size())
            {
                parsed.error = name + " needs a value";
                return parsed;
            }
            // Consumes the next argument, so the loop's increment then moves past both the option
            // and its value.
            value = arguments[++index];
        }

        // An empty text from the handler means accepted; any other text is the error returned as
        // it stands, with the options partly filled.
        parsed.error = option->apply (options, value);
        if (parsed.error.isNotEmpty())
            return parsed;
    }

    // INPUT and OUTPUT are set only for a render that passed the check, which guarantees
    // positionals[0] exists; OUTPUT stays juce::File() when only the hit report was asked for.
    parsed.error = checkPositionals (options, positionals);
    if (parsed.error.isEmpty() && options.action == RenderOptions::Action::render)
    {
        options.input = workingDirectory.getChildFile (positionals[0]);
        if (positionals.size() > 1)
            options.output = workingDirectory.getChildFile (positionals[1]);
    }
    return parsed;
}

// The WAV bit depth for each format, 32 for float32; the value after the switch is reached only
// for a value outside the three enumerators.
int bitsPerSample (RenderOptions::SampleFormat format) noexcept
{
    switch (format)
    {
        case RenderOptions::SampleFormat::int16: return 16;
        case RenderOptions::SampleFormat::int24: return 24;
        case RenderOptions::SampleFormat::float32: return 32;
    }
    return 24;
}

// The limits here are written out literally, such as 1 to 65536 for --block, so changing
// largestBlockSize or the tempo bounds does not change this text.
juce::String usageText()
{
    return R"text(Usage: vesk-render INPUT OUTPUT [options]
       vesk-render INPUT --onsets FILE.csv [options]
       vesk-render --list-presets
       vesk-render --list-params [--state FILE] [--preset NAME|INDEX] [--set ID=VALUE]...
       vesk-render --help | --version

Runs an audio file through Vesk, the hit-reactive effect, and writes the result as a WAV file at
the input's sample rate. INPUT may be WAV, AIFF, FLAC or Ogg Vorbis, mono or stereo, at 8 kHz to
384 kHz; OUTPUT must end in .wav and gets the input's channel count. OUTPUT (and the hit report) is
written under a temporary name and only appears when the render is complete and on disk; if
anything fails (a full disk ...), an earlier file of that name is left as it was.

Settings, applied in this order:
  --state FILE           start from a state saved by the stand-alone ("Save current state..."),
                         from a file or a pipe (--state <(...)), up to 64 MB
  --preset NAME|INDEX    apply a factory preset, by name (any case) or index, or one of your own
                         presets (saved with "Save preset..." in the plug-in), by name; a number
                         within the factory list is always that factory preset, and user:NAME
                         names only your own (user:3 for one named "3"); see --list-presets
  --set ID=VALUE         set one parameter in its own units (dB, ms, Hz, 0..1); a choice takes its
                         index or its text ("rsHarmony=Played (MIDI)"), a switch on/off, true/false
                         or 1/0; values snap to the parameter's step. Repeatable; see --list-params
  --latency low|medium|high
                         look-ahead of 250 ms, 600 ms or 1.5 s (the same as --set latencyMode=...;
                         the later of the two wins)
  --midi FILE.mid        play the note events of a standard MIDI file along with INPUT, at their
                         times from the file's tempo map (the chord for "Played (MIDI)")
  --bpm N                the song's tempo, 1 to 999 BPM, for the lengths set to follow it (rsSync,
                         vsSync): the tempo a host would give. Without it the tempo of the --midi
                         file at each block, from its tempo map (120 BPM when it has none), and
                         without either the "ownTempo" parameter
  --key FILE             a key (sidechain) signal played along with INPUT, sample for sample: with
                         --set "triggerSource=Key Input" the hits come from it rather than from
                         INPUT (without it the key is not listened to, and a warning says so). WAV,
                         AIFF, FLAC or Ogg Vorbis with any number of channels (the detector hears
                         their mean), at INPUT's sample rate; a shorter key is padded with silence,
                         a longer one cut at INPUT's end. A key that cannot be read, or has another
                         rate, stops the render with the reason and nothing is written
  --seed N               make the random draws repeatable: the same command gives the same bytes;
                         N is any whole number from -9223372036854775808 to 9223372036854775807

Output:
  --bits 16|24|32f       sample format: 16-bit, 24-bit (default) or 32-bit float; integer formats
                         clip above full scale (a warning tells how many samples)
  --no-compensation      write the raw plug-in stream, look-ahead delay included; by default the
                         output is aligned with INPUT and runs 2 s past its end for the tails
  --block N              processing block size in samples, 1 to 65536 (default 512)
  --quiet                no progress bar and no summary line
  --onsets FILE.csv      also write the hit report: one row per detected onset with its time in
                         seconds in INPUT's timeline, its strength, loudness and brightness (0..1)
                         and whether the Reverse Swell and the Volume Shape fired for it (1/0,
                         after their probability rolls). OUTPUT may then be left out

Information:
  --list-presets         the factory presets with their indices, then your own presets
  --list-params          every parameter: ID, name, type, range, default, the value a render with
                         the same --state, --preset and --set options would use, and the choices
  --help                 this text
  --version              the version

Options may come before, between or after INPUT and OUTPUT; "--" ends the options. Each option
that takes a value accepts it as the next argument or after "=" (--bits=16).

Exit status: 0 when the output was written or the listing printed, 1 when the render could not be
done (the message says why), 2 when the command line is malformed, 130 when interrupted.

Examples:
  vesk-render drums.wav drums-vesk.wav --preset "Trap Snare Bloom"
  vesk-render vox.flac vox-ghost.wav --preset 2 --set rsMix=0.6 --latency medium --bits 32f
  vesk-render drums.wav --onsets hits.csv --preset "Drum Bus Movement" --set threshold=-30
  vesk-render pads.wav pads-chords.wav --set rsMode=Spectral --set "rsHarmony=Played (MIDI)" --midi chords.mid --seed 7
  vesk-render bass.wav bass-pumped.wav --preset "Kick Pumper" --key kick.wav --set "triggerSource=Key Input"
  vesk-render vox.wav vox-gated.wav --set "vsPreset=Fade Out" --set vsSync=1/8 --bpm 174
)text";
}
