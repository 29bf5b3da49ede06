/*
 * Helpers for testing vesk-render from outside: they write and read audio files through JUCE's
 * formats, build WAV data in memory, make simple click signals, read the CSV hit report back as
 * sample positions, and run the built program as a forked child. The child sends its stdout and
 * stderr into two temporary files, changes into the working directory, puts itself under the
 * requested resource limits and capability drops, then execs the program. RenderProcess::wait
 * reaps it and collects its exit status and both captured files. A RenderProcess destroyed before
 * wait kills and reaps its child.
 */
#include "tools/RenderTestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <linux/capability.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace RenderTestSupport
{
namespace
{
// Returns a fresh format object for the container; the switch covers all four enum values, so the
// empty pointer is reached only for a value outside the enum.
std::unique_ptr<juce::AudioFormat> formatFor (AudioFileType type)
{
    switch (type)
    {
        case AudioFileType::wav: return std::make_unique<juce::WavAudioFormat>();
        case AudioFileType::aiff: return std::make_unique<juce::AiffAudioFormat>();
        case AudioFileType::flac: return std::make_unique<juce::FlacAudioFormat>();
        case AudioFileType::ogg: return std::make_unique<juce::OggVorbisAudioFormat>();
    }
    return {};
}
} // namespace

bool writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, AudioFileType type, int bitsPerSample)
{
    // Deleting first makes the new stream start on an empty file instead of writing after whatever
    // the file already held.
    file.deleteFile();
    auto format = formatFor (type);
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    // Vorbis gets quality index 8 and the other formats index 0; bitsPerSample is passed as given,
    // so the caller must choose a depth the container accepts or the writer comes back null.
    const int quality = type == AudioFileType::ogg ? 8 : 0; // a high Vorbis quality keeps the hits recognisable
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, quality));
    if (writer == nullptr)
        return false;
    // Only once a writer exists does it own the stream, so ownership is given up here and not
    // before; if createWriterFor fails, the unique_ptr still frees the stream.
    stream.release();
    // The writer is destroyed on return, which is when it finishes the file.
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// When no registered format opens the file, the result comes back with readable false, an empty
// buffer and a zero sample rate.
AudioFile readAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    AudioFile result;
    if (reader == nullptr)
        return result;
    result.readable = true;
    result.sampleRate = reader->sampleRate;
    result.bitsPerSample = (int) reader->bitsPerSample;
    result.floatingPoint = reader->usesFloatingPointData;
    result.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    // Reads every sample into the start of the buffer; the two true flags fill both the left and
    // right channels.
    reader->read (&result.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return result;
}

std::unique_ptr<juce::AudioFormatReader> wavReaderOf (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
                                                      juce::MemoryBlock& storage)
{
    juce::WavAudioFormat wav;
    {
        // The false flag overwrites storage from its start rather than appending to what it held.
        auto stream = std::make_unique<juce::MemoryOutputStream> (storage, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));
        if (writer == nullptr)
            return {};
        stream.release(); // the writer owns it now
        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return {};
    } // the writer completes the header as it goes
    // The writer's scope has ended, so the header is complete before the reader parses it. The
    // MemoryInputStream reads storage in place without copying it, which is why storage must
    // outlive the reader; the true flag has the stream deleted if opening fails, and otherwise the
    // reader owns it.
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (new juce::MemoryInputStream (storage, false), true));
}

// For example, impulse (2, 100, 10) gives two channels of 100 zeros with 0.5 at index 10; position
// must lie within 0 .. length - 1.
juce::AudioBuffer<float> impulse (int channels, int length, int position, float value)
{
    juce::AudioBuffer<float> buffer (channels, length);
    buffer.clear();
    for (int ch = 0; ch < channels; ++ch)
        buffer.setSample (ch, position, value);
    return buffer;
}

// For example, length 10 with interval 4 sets samples 0, 4 and 8 in each channel; interval must be
// positive, or the inner loop never ends.
juce::AudioBuffer<float> clickTrain (int channels, int length, int interval, float value)
{
    juce::AudioBuffer<float> buffer (channels, length);
    buffer.clear();
    for (int ch = 0; ch < channels; ++ch)
        for (int position = 0; position < length; position += interval)
            buffer.setSample (ch, position, value);
    return buffer;
}

std::vector<int> reportedHits (const juce::File& report, double sampleRate)
{
    juce::StringArray rows;
    // trimEnd drops a trailing newline, so it adds no empty last row.
    rows.addLines (report.loadFileAsString().trimEnd());
    std::vector<int> hits;
    // Row 0 is skipped as the header. Each row's first comma-separated field is a time in seconds,
    // scaled and rounded: 0.25 at 48000 Hz gives sample 12000.
    for (int row = 1; row < rows.size(); ++row)
        hits.push_back (juce::roundToInt (rows[row].upToFirstOccurrenceOf (",", false, false).getDoubleValue() * sampleRate));
    return hits;
}

namespace
{
// An empty optional leaves that limit as inherited. Otherwise the soft and hard limits are both
// set to the value, so the child cannot raise the soft limit past it.
bool setLimit (int resource, std::optional<rlim_t> value)
{
    if (! value)
        return true;
    const rlimit limit { *value, *value };
    return setrlimit (resource, &limit) == 0;
}

/** Applies the limits in the child, before exec. */
bool applyLimits (const ChildLimits& limits)
{
    // Any failure here makes the child exit with 127 before exec.
    if (! setLimit (RLIMIT_FSIZE, limits.fileSizeBytes) || ! setLimit (RLIMIT_CPU, limits.cpuSeconds)
        || ! setLimit (RLIMIT_AS, limits.addressSpaceBytes))
        return false;
    // Dropped from the bounding set, the capabilities that bypass file permissions are gone from the
    // program exec starts, even as root; any other user is bound by the permissions already.
    if (limits.permissionsBindTheSuperUser && geteuid() == 0)
        for (const int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
            if (prctl (PR_CAPBSET_DROP, capability, 0, 0, 0) != 0)
                return false;
    return true;
}
} // namespace

RenderProcess::RenderProcess (const juce::StringArray& arguments, const juce::File& workingDirectory, const ChildLimits& limits)
{
    // argv[0] is the program's path. The char pointers in argv point into the strings in words, so
    // words must live until execv; both are built before fork.
    std::vector<std::string> words { VESK_RENDER_PATH };
    for (const auto& argument : arguments)
        words.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);

    const auto directory = workingDirectory.getFullPathName().toStdString();
    const auto outPath = outCapture.getFile().getFullPathName().toStdString();
    const auto errPath = errCapture.getFile().getFullPathName().toStdString();

    // fork gives 0 in the child and the child's id in the parent; on failure pid is -1, which wait
    // and the destructor both check.
    pid = fork();
    if (pid == 0)
    {
        // O_TRUNC empties each capture file before the child writes, so the result holds only this
        // run's output.
        const int out = open (outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open (errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2 (out, STDOUT_FILENO) < 0 || dup2 (err, STDERR_FILENO) < 0 || chdir (directory.c_str()) != 0
            || ! applyLimits (limits))
            _exit (127);
        // execv returns only on failure; _exit then ends the forked copy of the test process
        // without running its exit handlers or static destructors.
        execv (VESK_RENDER_PATH, argv.data());
        _exit (127);
    }
}

// A child never waited for is killed and then reaped, so it does not outlive the test or stay a
// zombie.
RenderProcess::~RenderProcess()
{
    if (pid > 0 && ! finished)
    {
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }
}

// Does nothing once wait has reaped the child, when its id may already belong to another process.
void RenderProcess::interrupt()
{
    if (pid > 0 && ! finished)
        kill (pid, SIGINT);
}

CommandResult RenderProcess::wait()
{
    CommandResult result;
    int status = 0;
    // If no child was started or waitpid fails, the result keeps exitCode -1 and empty output.
    if (pid <= 0 || waitpid (pid, &status, 0) != pid)
        return result;
    finished = true;
    // A normal exit gives its own code; a signal gives 128 plus its number, so SIGINT (2) gives
    // 130 and SIGKILL (9) gives 137.
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    result.out = outCapture.getFile().loadFileAsString();
    result.err = errCapture.getFile().loadFileAsString();
    return result;
}

CommandResult runVeskRender (const juce::StringArray& arguments, const juce::File& workingDirectory, const ChildLimits& limits)
{
    // wait sets finished, so the destructor that runs at return does not signal the reaped child.
    RenderProcess process (arguments, workingDirectory, limits);
    return process.wait();
}
} // namespace RenderTestSupport
