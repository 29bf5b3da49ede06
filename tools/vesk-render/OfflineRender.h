#pragma once

#include "vesk-render/RenderSession.h"
#include "vesk-render/MidiSchedule.h"
#include "vesk-render/OnsetReport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <optional>

/** Streams an audio file through Vesk's engine into a writer, block by block, the way a host renders
    the plug-in offline. */
namespace OfflineRender
{
struct Settings
{
    int blockSize = 512;
    bool compensateLatency = true;          // drop the look-ahead so the output lines up with the input
    std::optional<juce::int64> seed;        // reseeds the random draws after prepare when given
    const MidiSchedule* midi = nullptr;     // note events to deliver, and the tempo map to follow, or none
    std::optional<double> bpm;              // the tempo handed to the engine in every block, over the MIDI file's
    juce::AudioFormatReader* key = nullptr; // the key (sidechain) at the input's rate, any channel count, or none
    OnsetReport* onsets = nullptr;          // receives every block's onsets, or none
};

enum class Outcome
{
    completed,
    cancelled,     // the progress callback asked to stop
    readFailed,    // the reader could not deliver the input
    keyReadFailed, // the key's reader could not deliver the key
    writeFailed,   // the writer refused samples (disk full, ...)
    unsupportedLayout,
    unsupportedSampleRate,
    keySampleRateDiffers
};

struct Report
{
    Outcome outcome = Outcome::completed;
    double sampleRate = 0.0;
    int latencySamples = 0;
    juce::int64 samplesWritten = 0;
    juce::int64 clippedSamples = 0; // written samples beyond full scale, summed over channels
    int onsets = 0;
    int swellEvents = 0;
    int shapeVoices = 0;
    juce::Range<double> tempoBpm; // the slowest and fastest tempo the engine followed (the host's, or "ownTempo")
    double wallSeconds = 0.0;
};

/** The input sample rates a render takes, in Hz, both included. The engine sizes its buffers by
    the rate, so a file whose header claims an absurd rate would exhaust the memory rather than render;
    the range holds every rate audio is recorded at. */
constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 384000.0;

bool supportsSampleRate (double sampleRate) noexcept;

/** Called after every block with the fraction done (0..1); returning false stops the render. */
using Progress = std::function<bool (double fractionDone)>;

/** Prepares an engine for the reader's rate (see supportsSampleRate) and channel count (mono or
    stereo), then renders the whole input plus the tail into `writer`, which must have the
    reader's channel count; without compensation the look-ahead's worth of samples is written too.
    With no writer the render runs all the same (for the onsets) and writes nothing. A key goes to
    the engine with every block, sample for sample with the input, silent past either's end. Each
    block hands the engine a tempo as a host would: the given bpm, else the MIDI file's tempo at the
    block's first sample, else none. */
Report run (RenderSession& session, juce::AudioFormatReader& reader, juce::AudioFormatWriter* writer, const Settings& settings,
            const Progress& progress = {});
} // namespace OfflineRender
