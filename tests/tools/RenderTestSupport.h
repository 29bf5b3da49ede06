#pragma once

#include "tools/ScratchFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

/** Support for testing vesk-render from outside: a scratch folder, audio files in and out, and
    the built program run as a child process. */
namespace RenderTestSupport
{
enum class AudioFileType
{
    wav,
    aiff,
    flac,
    ogg
};

/** Writes `audio` to `file` in the given container; returns false when that failed. */
bool writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, AudioFileType type = AudioFileType::wav,
                 int bitsPerSample = 32);

struct AudioFile
{
    bool readable = false;
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
};

AudioFile readAudio (const juce::File& file);

/** `audio` written as a WAV file into `storage`, and a reader of it; `storage` must outlive the reader. */
std::unique_ptr<juce::AudioFormatReader> wavReaderOf (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
                                                      juce::MemoryBlock& storage);

/** A buffer of `length` zeros with a single sample of `value` at `position` in every channel. */
juce::AudioBuffer<float> impulse (int channels, int length, int position, float value = 0.5f);

/** A buffer of `length` zeros with a sample of `value` every `interval` samples from the first, in
    every channel: a click the trigger detects each time. */
juce::AudioBuffer<float> clickTrain (int channels, int length, int interval, float value = 0.5f);

/** The rows of a hit report (--onsets) as sample positions in the input at `sampleRate`. */
std::vector<int> reportedHits (const juce::File& report, double sampleRate);

struct CommandResult
{
    int exitCode = -1; // 128 + signal number when the program was killed by a signal
    juce::String out;
    juce::String err;
};

/** Limits the child process runs under, to make failures happen that otherwise need a full disk or an
    unprivileged user. */
struct ChildLimits
{
    std::optional<rlim_t> fileSizeBytes;      // a write past it fails with EFBIG (vesk-render ignores SIGXFSZ)
    std::optional<rlim_t> cpuSeconds;         // past it the child is killed
    std::optional<rlim_t> addressSpaceBytes;  // past it allocations fail; AddressSanitizer cannot run under it
    bool permissionsBindTheSuperUser = false; // a child run as root obeys file permissions too
};

/** True when this build runs under AddressSanitizer, which reserves more address space than any
    sensible ChildLimits::addressSpaceBytes. */
#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
constexpr bool addressSanitizer = __has_feature (address_sanitizer);
#else
constexpr bool addressSanitizer = false;
#endif

/** vesk-render running as a child process in `workingDirectory`, with its output captured. A child
    that could not be started, or not put under its limits, exits with 127. */
class RenderProcess
{
public:
    RenderProcess (const juce::StringArray& arguments, const juce::File& workingDirectory, const ChildLimits& limits = {});
    ~RenderProcess();

    /** Sends SIGINT, as Ctrl-C in a terminal does. */
    void interrupt();

    /** Waits for the program to end. */
    CommandResult wait();

private:
    pid_t pid = -1;
    juce::TemporaryFile outCapture, errCapture;
    bool finished = false;
};

/** Runs vesk-render to its end. */
CommandResult runVeskRender (const juce::StringArray& arguments, const juce::File& workingDirectory, const ChildLimits& limits = {});
} // namespace RenderTestSupport
