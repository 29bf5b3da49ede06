#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** What one vesk-render command line asks for. Parsing checks only the form of the command line;
    files, preset names and parameter IDs are checked when they are used. */
struct RenderOptions
{
    enum class Action
    {
        render,
        help,
        version,
        listPresets,
        listParams
    };

    enum class SampleFormat
    {
        int16,
        int24,
        float32
    };

    /** One parameter assignment in the parameter's own units. --latency is kept as an assignment of
        "latencyMode", so whichever of it and --set comes last on the command line wins. */
    struct Setting
    {
        juce::String parameterID;
        juce::String value;
    };

    Action action = Action::render;
    juce::File input;
    juce::File output;    // juce::File() when only the hit report is wanted
    juce::String preset;  // empty: no preset
    juce::File stateFile; // juce::File() when no state is given
    juce::File midiFile;  // juce::File() when no MIDI file is given
    juce::File keyFile;   // the key (sidechain) audio, or juce::File()
    juce::File onsetsFile; // the hit report (CSV) to write, or juce::File()
    std::vector<Setting> settings;
    std::optional<juce::int64> seed;
    std::optional<double> bpm; // the song's tempo handed to the engine, or none: the MIDI file's, or "ownTempo"
    bool compensateLatency = true;
    int blockSize = 512;
    SampleFormat sampleFormat = SampleFormat::int24;
    bool quiet = false;
};

struct ParsedCommandLine
{
    RenderOptions options;
    juce::String error; // empty when the command line is well formed
};

/** Parses the arguments that follow the program name. Relative paths are taken from
    `workingDirectory`. */
ParsedCommandLine parseCommandLine (const juce::StringArray& arguments, const juce::File& workingDirectory);

/** Bits per sample of a WAV output in `format` (32 for float). */
int bitsPerSample (RenderOptions::SampleFormat format) noexcept;

/** The --help text. */
juce::String usageText();
