// vesk-render: runs audio files through Vesk offline, for batch processing of stems.
#include "dsp/ShapeParameters.h"
#include "dsp/SwellParameters.h"
#include "dsp/TriggerParameters.h"
#include "vesk-render/MidiSchedule.h"
#include "vesk-render/OfflineRender.h"
#include "vesk-render/OnsetReport.h"
#include "vesk-render/ParameterText.h"
#include "vesk-render/PresetLookup.h"
#include "vesk-render/SessionSetup.h"
#include "vesk-render/RenderOptions.h"
#include "vesk-render/StagedFile.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <sys/stat.h>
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

/** A rate as written in a file header: whole numbers in full, not in scientific notation. */
juce::String hertz (double rate) { return juce::String::formatted ("%.15g", rate); }

/** Opens an audio file, or says why it cannot be read; `role` names it in the message. */
std::unique_ptr<juce::AudioFormatReader> openAudio (juce::AudioFormatManager& formats, const juce::File& file, const juce::String& role,
                                                    juce::String& error)
{
    if (file.isDirectory())
        error = role + " " + path (file) + " is a directory, not an audio file";
    else if (! file.existsAsFile())
        error = role + " " + path (file) + ": no such file";
    else if (juce::FileInputStream probe (file); probe.failedToOpen())
        error = role + " " + path (file) + ": cannot read it (" + probe.getStatus().getErrorMessage() + ")";
    if (error.isNotEmpty())
        return {};

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        error = role + " " + path (file) + " is not a supported audio file (WAV, AIFF, FLAC or Ogg Vorbis)";
    return reader;
}

std::unique_ptr<juce::AudioFormatReader> openInput (juce::AudioFormatManager& formats, const juce::File& file, juce::String& error)
{
    auto reader = openAudio (formats, file, "input", error);
    if (reader == nullptr)
        return {};
    if (reader->numChannels > 2)
        error = "input " + path (file) + " has " + juce::String (reader->numChannels) + " channels; only mono and stereo can be rendered";
    else if (reader->sampleRate <= 0.0)
        error = "input " + path (file) + " has no valid sample rate";
    else if (! OfflineRender::supportsSampleRate (reader->sampleRate))
        error = "input " + path (file) + " claims a sample rate of " + hertz (reader->sampleRate) + " Hz; rates from "
                + hertz (OfflineRender::lowestSampleRate) + " to " + hertz (OfflineRender::highestSampleRate) + " Hz can be rendered";
    if (error.isNotEmpty())
        reader.reset();
    return reader;
}

/** The key takes any channel count (the engine hears their mean) but only the input's rate. */
std::unique_ptr<juce::AudioFormatReader> openKey (juce::AudioFormatManager& formats, const juce::File& file, double inputRate,
                                                  juce::String& error)
{
    auto reader = openAudio (formats, file, "key", error);
    if (reader != nullptr && reader->sampleRate != inputRate)
    {
        error = "key " + path (file) + " has a sample rate of " + hertz (reader->sampleRate) + " Hz but the input " + hertz (inputRate)
                + " Hz; the key must have the input's rate";
        reader.reset();
    }
    return reader;
}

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
    // Only the final rename would otherwise meet a name the file system cannot hold.
    if (struct stat info; ::stat (file.getFullPathName().toRawUTF8(), &info) != 0 && errno == ENAMETOOLONG)
        return role + " " + path (file) + ": the name is too long for the file system";
    return {};
}

/** Creates the temporary file for `file`, or says why it cannot be written. */
std::unique_ptr<StagedFile> stage (const juce::File& file, const juce::String& role, juce::String& error)
{
    error = destinationProblem (file, role);
    if (error.isNotEmpty())
        return {};
    auto staged = std::make_unique<StagedFile> (file);
    if (staged->status().failed())
    {
        error = "cannot write the " + role + " in " + path (file.getParentDirectory()) + " (" + staged->status().getErrorMessage() + ")";
        return {};
    }
    return staged;
}

juce::String writeFailure (const juce::File& file, const StagedFile& staged)
{
    return "writing " + path (file) + " failed (" + staged.status().getErrorMessage() + "); nothing was written";
}

/** The output audio, written to a staged file that replaces the output only once complete. */
struct Output
{
    std::unique_ptr<StagedFile> file;
    std::unique_ptr<juce::AudioFormatWriter> writer; // destroyed first: completes the WAV header in the file
};

Output openOutput (const juce::File& file, double sampleRate, int channels, int bits, juce::String& error)
{
    if (! file.hasFileExtension ("wav"))
    {
        error = "output " + path (file) + " must be a .wav file";
        return {};
    }

    Output output;
    output.file = stage (file, "output", error);
    if (output.file == nullptr)
        return {};

    juce::WavAudioFormat wav;
    auto stream = output.file->borrowedStream();
    output.writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, bits, {}, 0));
    if (output.writer == nullptr)
    {
        error = "cannot write a " + juce::String (bits) + "-bit WAV file at " + juce::String (sampleRate) + " Hz";
        return {};
    }
    stream.release(); // the writer owns it now
    return output;
}

juce::String outcomeError (OfflineRender::Outcome outcome, const RenderOptions& options, const Output& output)
{
    switch (outcome)
    {
        case OfflineRender::Outcome::completed: return {};
        case OfflineRender::Outcome::cancelled: return "interrupted; nothing was written";
        case OfflineRender::Outcome::readFailed: return "reading " + path (options.input) + " failed part-way; nothing was written";
        case OfflineRender::Outcome::keyReadFailed: return "reading " + path (options.keyFile) + " failed part-way; nothing was written";
        case OfflineRender::Outcome::writeFailed: return writeFailure (options.output, *output.file);
        case OfflineRender::Outcome::unsupportedLayout: return "only mono and stereo can be rendered";
        case OfflineRender::Outcome::unsupportedSampleRate: return "the input's sample rate cannot be rendered";
        case OfflineRender::Outcome::keySampleRateDiffers: return "the key's sample rate is not the input's";
    }
    return {};
}

/** A tempo to two decimals at most: "174", "128.5". */
juce::String bpmText (double bpm) { return juce::String (bpm, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); }

/** The tempo the synced lengths followed and where it came from, as the summary line says it. */
juce::String tempoText (const RenderOptions& options, const OfflineRender::Report& report)
{
    const auto range = report.tempoBpm;
    const auto bpm = range.isEmpty() ? bpmText (range.getStart()) : bpmText (range.getStart()) + " to " + bpmText (range.getEnd());
    const auto source = options.bpm ? "--bpm" : options.midiFile != juce::File() ? "the MIDI file" : "ownTempo";
    return bpm + " BPM (" + source + ")";
}

/** Whether the swell's or the Volume Shape's length follows the tempo. */
bool lengthsFollowTempo (const RenderSession& session)
{
    const auto values = session.parameters.snapshot();
    return values.index<SwellParameters::sync>() != NoteValues::off || values.index<ShapeParameters::sync>() != NoteValues::off;
}

/** The summary line; it names the tempo only when a length followed it, so that other renders keep
    their line. */
juce::String summaryLine (const RenderOptions& options, const OfflineRender::Report& report, juce::int64 inputLength, bool tempoFollowed)
{
    // Without an output file the render still ran over the input and the tail; its length is the input's.
    const bool audioWritten = options.output != juce::File();
    const double seconds = (double) (audioWritten ? report.samplesWritten : inputLength) / report.sampleRate;
    const double realTimeFactor = seconds / juce::jmax (report.wallSeconds, 0.000001);
    const auto name = audioWritten ? options.output.getFileName() : options.onsetsFile.getFileName();
    const auto tempo = tempoFollowed ? "lengths synced to " + tempoText (options, report) + ", " : juce::String();
    return name + ": " + juce::String (seconds, 2) + " s, " + juce::String (report.onsets) + " onsets detected, "
           + juce::String (report.swellEvents) + " swell events, " + juce::String (report.shapeVoices) + " Volume Shape voices, " + tempo
           + juce::String (realTimeFactor, 1) + "x real time";
}

int render (RenderSession& session, const RenderOptions& options)
{
    const InterruptGuard interruptGuard;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::String error;
    auto reader = openInput (formats, options.input, error);
    if (reader == nullptr)
        return fail (error);

    std::unique_ptr<juce::AudioFormatReader> key;
    if (options.keyFile != juce::File())
    {
        key = openKey (formats, options.keyFile, reader->sampleRate, error);
        if (key == nullptr)
            return fail (error);
    }

    MidiSchedule midi;
    if (options.midiFile != juce::File())
    {
        juce::MidiFile file;
        if (const auto problem = MidiSchedule::read (options.midiFile, file); problem.isNotEmpty())
            return fail ("MIDI file " + path (options.midiFile) + ": " + problem);
        midi = MidiSchedule (file, reader->sampleRate);
    }

    // Every destination is checked, and its file created, before the render: none can fail after it.
    if (options.output != juce::File() && options.output == options.onsetsFile)
        return fail ("the output and the hit report are the same file, " + path (options.output));

    const int bits = bitsPerSample (options.sampleFormat);
    Output output;
    if (options.output != juce::File())
    {
        output = openOutput (options.output, reader->sampleRate, (int) reader->numChannels, bits, error);
        if (output.writer == nullptr)
            return fail (error);
    }

    std::unique_ptr<StagedFile> reportFile;
    if (options.onsetsFile != juce::File())
    {
        reportFile = stage (options.onsetsFile, "hit report", error);
        if (reportFile == nullptr)
            return fail (error);
    }

    OfflineRender::Settings settings;
    settings.blockSize = options.blockSize;
    settings.compensateLatency = options.compensateLatency;
    settings.seed = options.seed;
    settings.midi = options.midiFile != juce::File() ? &midi : nullptr;
    settings.bpm = options.bpm;
    settings.key = key.get();
    OnsetReport onsets;
    if (options.onsetsFile != juce::File())
        settings.onsets = &onsets;

    OfflineRender::Report report;
    {
        const auto shownName = (options.output != juce::File() ? options.output : options.onsetsFile).getFileName();
        ProgressBar bar (shownName, ! options.quiet && isatty (STDERR_FILENO) != 0);
        report = OfflineRender::run (session, *reader, output.writer.get(), settings,
                                     [&bar] (double fractionDone)
                                     {
                                         bar.show (fractionDone);
                                         return interruptRequested == 0;
                                     });
    }

    if (report.outcome != OfflineRender::Outcome::completed)
    {
        const bool interrupted = report.outcome == OfflineRender::Outcome::cancelled;
        return fail (outcomeError (report.outcome, options, output), interrupted ? exitInterrupted : exitFailure);
    }

    output.writer.reset(); // completes the WAV header
    if (reportFile != nullptr)
    {
        const auto csv = onsets.csv();
        reportFile->write (csv.toRawUTF8(), csv.getNumBytesAsUTF8()); // a failure is kept for finishWriting()
    }

    // Both files are whole on disk before either replaces what was there.
    const std::pair<StagedFile*, juce::File> written[] = { { output.file.get(), options.output },
                                                           { reportFile.get(), options.onsetsFile } };
    for (const auto& [file, destination] : written)
        if (file != nullptr && file->finishWriting().failed())
            return fail (writeFailure (destination, *file));
    for (const auto& [file, destination] : written)
        if (file != nullptr && file->moveIntoPlace().failed())
            return fail ("could not move the finished file to " + path (destination) + " (" + file->status().getErrorMessage() + ")");

    if (report.clippedSamples > 0 && options.sampleFormat != RenderOptions::SampleFormat::float32)
        std::cerr << "vesk-render: warning: " << report.clippedSamples << " samples beyond full scale were clipped in the " << bits
                  << "-bit output (--bits 32f keeps them, or lower outputGain)" << std::endl;
    if (key != nullptr && session.parameters.snapshot().index<TriggerParameters::source>() != TriggerParameters::sourceKey)
        std::cerr << "vesk-render: warning: the key was not listened to; --set \"triggerSource=Key Input\" takes the hits from it"
                  << std::endl;
    const bool tempoFollowed = lengthsFollowTempo (session);
    if (options.bpm && ! tempoFollowed)
        std::cerr << "vesk-render: warning: no length followed the tempo of --bpm; --set vsSync=1/8 (or rsSync) makes one follow it"
                  << std::endl;
    if (! options.quiet)
        std::cout << summaryLine (options, report, reader->lengthInSamples, tempoFollowed) << std::endl;
    return EXIT_SUCCESS;
}
} // namespace

int main (int argc, char* argv[])
{
    // Past a file-size limit (ulimit -f) a write then fails and is reported, rather than the signal
    // killing the render and leaving its temporary file behind. Windows has neither.
#ifdef SIGXFSZ
    std::signal (SIGXFSZ, SIG_IGN);
#endif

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
        case RenderOptions::Action::version: std::cout << VESK_VERSION << std::endl; return EXIT_SUCCESS;
        case RenderOptions::Action::listPresets: std::cout << PresetLookup::listing(); return EXIT_SUCCESS;
        case RenderOptions::Action::listParams:
        case RenderOptions::Action::render: break;
    }

    RenderSession session;
    if (const auto error = SessionSetup::configure (session, options); error.isNotEmpty())
        return fail (error);

    if (options.action == RenderOptions::Action::listParams)
    {
        std::cout << ParameterText::listing (session.parameters);
        return EXIT_SUCCESS;
    }
    try
    {
        return render (session, options);
    }
    catch (const std::exception& failure)
    {
        // Caught so that the stack unwinds and the temporary files are removed.
        return fail (juce::String ("stopped: ") + failure.what());
    }
}
