// vesk-render: runs audio files through Vesk offline, for batch processing of stems.
#include "PluginProcessor.h"
#include "vesk-render/MidiSchedule.h"
#include "vesk-render/OfflineRender.h"
#include "vesk-render/OnsetReport.h"
#include "vesk-render/ParameterText.h"
#include "vesk-render/PresetLookup.h"
#include "vesk-render/ProcessorSetup.h"
#include "vesk-render/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>
#include <unistd.h>

namespace
{
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;
constexpr int exitInterrupted = 130;

volatile std::sig_atomic_t interruptRequested = 0;

void requestInterrupt (int) { interruptRequested = 1; }

int fail (const juce::String& message, int status = exitFailure)
{
    std::cerr << "vesk-render: " << message << std::endl;
    return status;
}

/** A one-line bar on stderr, redrawn only when the percentage changes, erased at the end. */
class ProgressBar
{
public:
    ProgressBar (const juce::String& name, bool shown) : label (name), visible (shown) {}

    ~ProgressBar()
    {
        if (shownPercent >= 0)
            std::cerr << "\r" << std::string ((size_t) (label.length() + barWidth + 10), ' ') << "\r" << std::flush;
    }

    void show (double fractionDone)
    {
        const int percent = juce::jlimit (0, 100, (int) (fractionDone * 100.0));
        if (! visible || percent == shownPercent)
            return;
        shownPercent = percent;
        const int filled = percent * barWidth / 100;
        std::cerr << "\r" << label << " [" << std::string ((size_t) filled, '#') << std::string ((size_t) (barWidth - filled), '.') << "] "
                  << percent << "%" << std::flush;
    }

private:
    static constexpr int barWidth = 40;
    juce::String label;
    bool visible;
    int shownPercent = -1;
};

/** Stops the render cleanly on Ctrl-C or a termination request, so the partial file is removed. */
struct InterruptGuard
{
    InterruptGuard()
    {
        std::signal (SIGINT, requestInterrupt);
        std::signal (SIGTERM, requestInterrupt);
    }

    ~InterruptGuard()
    {
        std::signal (SIGINT, SIG_DFL);
        std::signal (SIGTERM, SIG_DFL);
    }
};

juce::String path (const juce::File& file) { return file.getFullPathName(); }

std::unique_ptr<juce::AudioFormatReader> openInput (juce::AudioFormatManager& formats, const juce::File& file, juce::String& error)
{
    if (file.isDirectory())
        error = "input " + path (file) + " is a directory, not an audio file";
    else if (! file.existsAsFile())
        error = "input " + path (file) + ": no such file";
    else if (juce::FileInputStream probe (file); probe.failedToOpen())
        error = "input " + path (file) + ": cannot read it (" + probe.getStatus().getErrorMessage() + ")";
    if (error.isNotEmpty())
        return {};

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        error = "input " + path (file) + " is not a supported audio file (WAV, AIFF, FLAC or Ogg Vorbis)";
    else if (reader->numChannels > 2)
        error = "input " + path (file) + " has " + juce::String (reader->numChannels) + " channels; only mono and stereo can be rendered";
    else if (reader->sampleRate <= 0.0)
        error = "input " + path (file) + " has no valid sample rate";
    if (error.isNotEmpty())
        reader.reset();
    return reader;
}

/** The output is written to a temporary file beside its final name and moved there only when the
    render is complete, so a failed or interrupted render never leaves a half-written file. */
struct Output
{
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer; // destroyed first: closes the temporary file
};

/** Why `file` cannot be written to (empty when it can); `role` names it in the message. */
juce::String destinationProblem (const juce::File& file, const juce::String& role)
{
    const auto folder = file.getParentDirectory();
    if (file.isDirectory())
        return role + " " + path (file) + " is a directory";
    if (! folder.exists())
        return role + " folder " + path (folder) + " does not exist";
    if (! folder.isDirectory())
        return role + " folder " + path (folder) + " is a file, not a folder";
    return {};
}

Output openOutput (const juce::File& file, double sampleRate, int channels, int bits, juce::String& error)
{
    const auto folder = file.getParentDirectory();
    error = file.hasFileExtension ("wav") ? destinationProblem (file, "output") : "output " + path (file) + " must be a .wav file";
    if (error.isNotEmpty())
        return {};

    Output output;
    output.temporary = std::make_unique<juce::TemporaryFile> (file);
    auto stream = std::make_unique<juce::FileOutputStream> (output.temporary->getFile());
    if (stream->failedToOpen())
    {
        error = "cannot write in " + path (folder) + " (" + stream->getStatus().getErrorMessage() + ")";
        return {};
    }

    juce::WavAudioFormat wav;
    output.writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, bits, {}, 0));
    if (output.writer == nullptr)
    {
        error = "cannot write a " + juce::String (bits) + "-bit WAV file at " + juce::String (sampleRate) + " Hz";
        return {};
    }
    stream.release(); // the writer owns it now
    return output;
}

juce::String outcomeError (OfflineRender::Outcome outcome, const RenderOptions& options)
{
    switch (outcome)
    {
        case OfflineRender::Outcome::completed: return {};
        case OfflineRender::Outcome::cancelled: return "interrupted; nothing was written";
        case OfflineRender::Outcome::readFailed: return "reading " + path (options.input) + " failed part-way; nothing was written";
        case OfflineRender::Outcome::writeFailed:
            return "writing " + path (options.output) + " failed (is the disk full?); nothing was written";
        case OfflineRender::Outcome::unsupportedLayout: return "only mono and stereo can be rendered";
    }
    return {};
}

/** Writes the hit report under a temporary name and moves it into place once complete. */
juce::String writeOnsetReport (const OnsetReport& onsets, const juce::File& file)
{
    const juce::TemporaryFile temporary (file);
    if (! temporary.getFile().replaceWithText (onsets.csv(), false, false, "\n") || ! temporary.overwriteTargetFileWithTemporary())
        return "could not write the hit report " + path (file);
    return {};
}

juce::String summaryLine (const RenderOptions& options, const OfflineRender::Report& report, juce::int64 inputLength)
{
    // Without an output file the render still ran over the input and the tail; its length is the input's.
    const bool audioWritten = options.output != juce::File();
    const double seconds = (double) (audioWritten ? report.samplesWritten : inputLength) / report.sampleRate;
    const double realTimeFactor = seconds / juce::jmax (report.wallSeconds, 0.000001);
    const auto name = audioWritten ? options.output.getFileName() : options.onsetsFile.getFileName();
    return name + ": " + juce::String (seconds, 2) + " s, " + juce::String (report.onsets) + " onsets detected, "
           + juce::String (report.swellEvents) + " swell events, " + juce::String (report.shapeVoices) + " Volume Shape voices, "
           + juce::String (realTimeFactor, 1) + "x real time";
}

int render (VeskAudioProcessor& processor, const RenderOptions& options)
{
    const InterruptGuard interruptGuard;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::String error;
    auto reader = openInput (formats, options.input, error);
    if (reader == nullptr)
        return fail (error);

    MidiSchedule midi;
    if (options.midiFile != juce::File())
    {
        juce::MidiFile file;
        if (const auto problem = MidiSchedule::read (options.midiFile, file); problem.isNotEmpty())
            return fail ("MIDI file " + path (options.midiFile) + ": " + problem);
        midi = MidiSchedule (file, reader->sampleRate);
    }

    if (options.onsetsFile != juce::File())
        if (const auto problem = destinationProblem (options.onsetsFile, "hit report"); problem.isNotEmpty())
            return fail (problem);

    const int bits = bitsPerSample (options.sampleFormat);
    Output output;
    if (options.output != juce::File())
    {
        output = openOutput (options.output, reader->sampleRate, (int) reader->numChannels, bits, error);
        if (output.writer == nullptr)
            return fail (error);
    }

    OfflineRender::Settings settings;
    settings.blockSize = options.blockSize;
    settings.compensateLatency = options.compensateLatency;
    settings.seed = options.seed;
    settings.midi = &midi;
    OnsetReport onsets;
    if (options.onsetsFile != juce::File())
        settings.onsets = &onsets;

    OfflineRender::Report report;
    {
        const auto shownName = (options.output != juce::File() ? options.output : options.onsetsFile).getFileName();
        ProgressBar bar (shownName, ! options.quiet && isatty (STDERR_FILENO) != 0);
        report = OfflineRender::run (processor, *reader, output.writer.get(), settings,
                                     [&bar] (double fractionDone)
                                     {
                                         bar.show (fractionDone);
                                         return interruptRequested == 0;
                                     });
    }

    if (report.outcome != OfflineRender::Outcome::completed)
    {
        const bool interrupted = report.outcome == OfflineRender::Outcome::cancelled;
        return fail (outcomeError (report.outcome, options), interrupted ? exitInterrupted : exitFailure);
    }

    if (settings.onsets != nullptr)
        if (const auto problem = writeOnsetReport (onsets, options.onsetsFile); problem.isNotEmpty())
            return fail (problem);

    if (output.writer != nullptr)
    {
        output.writer.reset(); // completes the WAV header
        if (! output.temporary->overwriteTargetFileWithTemporary())
            return fail ("could not move the finished render to " + path (options.output));
    }

    if (report.clippedSamples > 0 && options.sampleFormat != RenderOptions::SampleFormat::float32)
        std::cerr << "vesk-render: warning: " << report.clippedSamples << " samples beyond full scale were clipped in the " << bits
                  << "-bit output (--bits 32f keeps them, or lower outputGain)" << std::endl;
    if (! options.quiet)
        std::cout << summaryLine (options, report, reader->lengthInSamples) << std::endl;
    return EXIT_SUCCESS;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime; // the parameter tree needs a message manager

    juce::StringArray arguments;
    for (int index = 1; index < argc; ++index)
        arguments.add (juce::String::fromUTF8 (argv[index]));

    const auto parsed = parseCommandLine (arguments, juce::File::getCurrentWorkingDirectory());
    if (parsed.error.isNotEmpty())
        return fail (parsed.error + "\nTry 'vesk-render --help'.", exitUsage);

    const auto& options = parsed.options;
    switch (options.action)
    {
        case RenderOptions::Action::help: std::cout << usageText(); return EXIT_SUCCESS;
        case RenderOptions::Action::version: std::cout << JucePlugin_VersionString << std::endl; return EXIT_SUCCESS;
        case RenderOptions::Action::listPresets: std::cout << PresetLookup::listing(); return EXIT_SUCCESS;
        case RenderOptions::Action::listParams:
        case RenderOptions::Action::render: break;
    }

    auto processor = std::make_unique<VeskAudioProcessor>();
    if (const auto error = ProcessorSetup::configure (*processor, options); error.isNotEmpty())
        return fail (error);

    if (options.action == RenderOptions::Action::listParams)
    {
        std::cout << ParameterText::listing (*processor);
        return EXIT_SUCCESS;
    }
    return render (*processor, options);
}
