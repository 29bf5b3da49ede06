#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** What one vst3-check command line asks for. Parsing checks the form of the command line only;
    files and parameter IDs are checked when they are used. */
struct CheckOptions
{
    struct Setting
    {
        juce::String parameterID;
        juce::String value;
    };

    static constexpr double defaultSampleRate = 48000.0;

    bool help = false;
    juce::File plugin;
    juce::File input;  // juce::File() when nothing is rendered
    juce::File output; // given exactly when the input is
    int blockSize = 512;
    std::optional<double> sampleRate; // the rate to check at without an input
    std::vector<Setting> settings;
    std::optional<int> expectedParameters;
    std::optional<int> expectedLatency;
};

struct ParsedCheckOptions
{
    CheckOptions options;
    juce::String error; // empty when the command line is well formed
};

/** Parses the arguments that follow the program name; relative paths are taken from `workingDirectory`. */
ParsedCheckOptions parseCheckOptions (const juce::StringArray& arguments, const juce::File& workingDirectory);

/** The --help text. */
juce::String checkUsageText();
