/*
 * Turns the arguments after the program name into a CheckOptions, checking only their form.
 * parseCheckOptions puts each argument beginning with "--" and the argument after it through
 * apply, which passes the value to a small reader that writes into the options. Any other argument
 * is kept as a positional. The first error stops parsing. checkTogether then checks the rules that
 * span several options, and only then does the single positional become the plug-in. Numbers and
 * assignments are read with vesk-render's NumberText and ValueText, so both tools accept the same
 * text.
 */
#include "CheckOptions.h"

#include "vesk-render/NumberText.h"
#include "vesk-render/ValueText.h"

#include <limits>

namespace
{
// The upper bound for --block, the same limit the usage text gives.
constexpr int largestBlockSize = 65536;

/** A whole number from `lowest` to `highest`, or the reason `text` is not one. */
juce::String readWholeNumber (const juce::String& option, const juce::String& text, juce::int64 lowest, juce::int64 highest,
                              int& destination)
{
    // When the text gives no integer or the integer lies outside the bounds, the error quotes the
    // text as typed and `destination` keeps its earlier value. For example, "--block 0" reports
    // the range 1 to 65536.
    const auto number = NumberText::parseInteger (text);
    if (! number || *number < lowest || *number > highest)
        return option + " takes a whole number from " + juce::String (lowest) + " to " + juce::String (highest) + " (got \"" + text + "\")";
    destination = (int) *number;
    return {};
}

// Fills the optional only on success, so an option that was never given stays empty and can be
// told apart from 0. A repeated option overwrites the earlier value.
juce::String readOptional (const juce::String& option, const juce::String& text, juce::int64 lowest, juce::int64 highest,
                           std::optional<int>& destination)
{
    int number = 0;
    auto error = readWholeNumber (option, text, lowest, highest, number);
    if (error.isEmpty())
        destination = number;
    return error;
}

// Each --set is appended, duplicates included, so settings keep command-line order. Only the
// ID=VALUE form is checked here; the ID and the value are checked later against the plug-in.
juce::String readSetting (const juce::String& assignment, CheckOptions& options)
{
    const auto split = ValueText::splitAssignment (assignment);
    if (split.error.isEmpty())
        options.settings.push_back ({ split.parameterID, split.value });
    return split.error;
}

// Accepts any number from 8000 to 384000 inclusive, fractional rates as well, and sets the
// optional only when the number is in range.
juce::String readRate (const juce::String& text, CheckOptions& options)
{
    const auto rate = NumberText::parseNumber (text);
    if (! rate || *rate < 8000.0 || *rate > 384000.0)
        return "--rate takes a sample rate in Hz from 8000 to 384000 (got \"" + text + "\")";
    options.sampleRate = *rate;
    return {};
}

// The options that take a value. --help and -h are absent because parseCheckOptions handles them
// before the scan.
const juce::StringArray optionNames { "--input", "--output", "--block", "--rate", "--set", "--expect-parameters", "--expect-latency" };

/** Applies option `name`, one of optionNames, with `value`; the error is empty when both fit. */
juce::String apply (const juce::String& name, const juce::String& value, const juce::File& workingDirectory, CheckOptions& options)
{
    // `name` always comes from optionNames, so the final else branch handles only
    // --expect-latency. Relative file names are resolved against `workingDirectory`.
    if (name == "--input" || name == "--output")
    {
        if (value.isEmpty())
            return name + " needs a file name";
        (name == "--input" ? options.input : options.output) = workingDirectory.getChildFile (value);
    }
    else if (name == "--block")
        return readWholeNumber (name, value, 1, largestBlockSize, options.blockSize);
    else if (name == "--rate")
        return readRate (value, options);
    else if (name == "--set")
        return readSetting (value, options);
    else if (name == "--expect-parameters")
        return readOptional (name, value, 0, std::numeric_limits<int>::max(), options.expectedParameters);
    else
        return readOptional (name, value, 0, std::numeric_limits<int>::max(), options.expectedLatency);
    // Reached only by the --input and --output branch; every other branch returns its reader's
    // result.
    return {};
}

/** What the options say together that none says alone. */
juce::String checkTogether (const CheckOptions& options, const juce::StringArray& positionals)
{
    // Exactly one positional is allowed. The order of these checks decides which error is reported
    // when several apply.
    if (positionals.isEmpty())
        return "missing PLUGIN";
    if (positionals.size() > 1)
        return "unexpected argument \"" + positionals[1] + "\" (PLUGIN is already given)";
    // True when exactly one of --input and --output was given.
    if ((options.input == juce::File()) != (options.output == juce::File()))
        return "--input and --output go together";
    if (options.input != juce::File() && options.sampleRate)
        return "--rate is for checks without --input; a render runs at the input's rate";
    return {};
}
} // namespace

ParsedCheckOptions parseCheckOptions (const juce::StringArray& arguments, const juce::File& workingDirectory)
{
    ParsedCheckOptions parsed;
    auto& options = parsed.options;
    // Help wins wherever it appears, even next to arguments that would fail to parse. It is also
    // found when it is the value of another option.
    if (arguments.contains ("--help") || arguments.contains ("-h"))
    {
        options.help = true;
        return parsed;
    }

    juce::StringArray positionals;
    for (int index = 0; index < arguments.size(); ++index)
    {
        const auto& argument = arguments[index];
        // Arguments with a single dash, such as "-x", count as positionals here.
        if (! argument.startsWith ("--"))
        {
            positionals.add (argument);
            continue;
        }
        if (! optionNames.contains (argument))
        {
            parsed.error = "unknown option " + argument;
            return parsed;
        }
        // An option given as the last argument has no value to take.
        if (index + 1 >= arguments.size())
        {
            parsed.error = argument + " needs a value";
            return parsed;
        }
        // The pre-increment consumes the value, so a value that begins with "--" is still read as
        // a value. For example, "--input --output" names an input file called "--output".
        parsed.error = apply (argument, arguments[++index], workingDirectory, options);
        if (parsed.error.isNotEmpty())
            return parsed;
    }

    // positionals[0] exists here, because checkTogether has confirmed there is exactly one
    // positional.
    parsed.error = checkTogether (options, positionals);
    if (parsed.error.isEmpty())
        options.plugin = workingDirectory.getChildFile (positionals[0]);
    return parsed;
}

juce::String checkUsageText()
{
    return R"text(Usage: vst3-check PLUGIN [--input IN.wav --output OUT.wav] [options]

Loads the VST3 plug-in PLUGIN (the .vst3 bundle folder; on Windows also the .vst3 file inside it)
as a host does, without its editor, reports what the host sees of it, one "key: value" per line,
and checks that it is Vesk as built: its name, a stereo main bus in and out, a "Key" input bus, and
what the options below expect. With --input it then renders IN.wav through the plug-in the way
vesk-render renders a file, so that the two outputs can be compared sample for sample.

  --input IN.wav         a WAV file, mono or stereo, rendered at its own sample rate with the main
                         bus narrowed to its channels and the key bus switched off
  --output OUT.wav       the rendered audio, 32-bit float, with the plug-in's output channels: the
                         output lined up with the input (the reported latency dropped) and the
                         plug-in's tail after it, as vesk-render writes it
  --block N              processing block size in samples, 1 to 65536 (default 512)
  --rate HZ              the sample rate to check the latency at without --input (default 48000)
  --set ID=VALUE         set a parameter by its ID in its own units, as vesk-render --set does (a
                         number within the range, a choice by index or name, a switch on/off,
                         true/false or 1/0); IDs are matched exactly. Repeatable, applied in order
  --expect-parameters N  check that the plug-in has N parameters of its own
  --expect-latency N     check the latency it reports, in samples, after the settings
  --help                 this text

Exit status: 0 when every check passed (and the output was written), 1 when a check failed or the
plug-in could not be loaded, set or rendered, 2 when the command line is malformed.
)text";
}
