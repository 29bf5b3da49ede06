#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/types.h>

/** Support for testing vesk-render from outside: a scratch folder, audio files in and out, and
    the built program run as a child process. */
namespace RenderTestSupport
{
/** A fresh, empty folder, deleted with everything in it at the end of the test. */
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();

    const juce::File& folder() const noexcept { return root; }
    juce::File file (const juce::String& name) const { return root.getChildFile (name); }

    /** Names of everything in the folder, sorted: shows leftovers such as temporary files. */
    juce::StringArray contents() const;

private:
    juce::File root;
};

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

/** A buffer of `length` zeros with a single sample of `value` at `position` in every channel. */
juce::AudioBuffer<float> impulse (int channels, int length, int position, float value = 0.5f);

struct CommandResult
{
    int exitCode = -1; // 128 + signal number when the program was killed by a signal
    juce::String out;
    juce::String err;
};

/** vesk-render running as a child process in `workingDirectory`, with its output captured. */
class RenderProcess
{
public:
    RenderProcess (const juce::StringArray& arguments, const juce::File& workingDirectory);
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
CommandResult runVeskRender (const juce::StringArray& arguments, const juce::File& workingDirectory);
} // namespace RenderTestSupport
