// vst3-check: loads a built Vesk.vst3 as a VST3 host does, checks what the host sees of it and renders
// a file through it as vesk-render renders one, so that the plug-in built for another system can be
// compared with vesk-render's output of the same file and settings.
#include "CheckOptions.h"
#include "HostedParameters.h"
#include "HostedRender.h"
#include "PluginLoading.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;
constexpr const char* expectedName = "Vesk";
constexpr const char* keyBusName = "Key";

int fail (const juce::String& message, int status = exitFailure)
{
    std::cerr << "vst3-check: " << message << std::endl;
    return status;
}

void report (const juce::String& key, const juce::String& value) { std::cout << key << ": " << value << std::endl; }

/** Prints one check's outcome; returns whether it passed. */
bool check (const juce::String& what, bool passed, const juce::String& reason)
{
    report ("check " + what, passed ? juce::String ("ok") : "FAILED: " + reason);
    return passed;
}

/** Serves what is waiting in the message queue: a JUCE plug-in tells the host a new latency through its
    own message queue, whose messages the host's message loop delivers. The messages are queued by the
    time a call to the plug-in returns, so a short turn of the loop delivers them. */
void serveMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }

const juce::AudioProcessor::Bus* keyBus (const juce::AudioProcessor& plugin)
{
    const auto* bus = plugin.getBus (true, 1);
    return bus != nullptr && bus->getName() == keyBusName ? bus : nullptr;
}

/** Reports the buses as the plug-in first shows them and checks them; true when all checks passed. */
bool reportBuses (const juce::AudioProcessor& plugin)
{
    const int inputs = plugin.getMainBusNumInputChannels();
    const int outputs = plugin.getMainBusNumOutputChannels();
    const auto* key = keyBus (plugin);
    report ("main input channels", juce::String (inputs));
    report ("main output channels", juce::String (outputs));
    report ("key input bus", key != nullptr ? "yes" : "no");
    report ("key input channels", juce::String (key != nullptr ? key->getNumberOfChannels() : 0));

    bool passed =
        check ("main bus", inputs == 2 && outputs == 2,
               "expected stereo in and out, the plug-in has " + juce::String (inputs) + " in and " + juce::String (outputs) + " out");
    const auto* second = plugin.getBus (true, 1);
    passed &= check ("key bus", key != nullptr,
                     second != nullptr ? "the second input bus is \"" + second->getName() + "\", not \"" + keyBusName + "\""
                                       : "no second input bus");
    return passed;
}

/** Applies the --set values in order; the reason when one cannot be applied. */
juce::String applySettings (juce::AudioProcessor& plugin, const std::vector<CheckOptions::Setting>& settings)
{
    for (const auto& setting : settings)
    {
        auto* parameter = HostedParameters::find (plugin, setting.parameterID);
        if (parameter == nullptr)
            return "the plug-in has no parameter \"" + setting.parameterID + "\"";
        const auto value = HostedParameters::read (*parameter, setting.value);
        if (value.error.isNotEmpty())
            return setting.parameterID + ": " + value.error;
        parameter->setValueNotifyingHost (value.normalised);
        report ("set " + setting.parameterID, parameter->getText (value.normalised, 1024));
    }
    return {};
}

/** Narrows the main bus to `channels` and switches the key off, as a host does for a track of that
    width with nothing routed to the key: the plug-in then renders as vesk-render does without --key. */
bool setRenderLayout (juce::AudioProcessor& plugin, int channels)
{
    auto layout = plugin.getBusesLayout();
    const auto track = juce::AudioChannelSet::canonicalChannelSet (channels);
    layout.getChannelSet (true, 0) = track;
    layout.getChannelSet (false, 0) = track;
    if (keyBus (plugin) != nullptr)
        layout.getChannelSet (true, 1) = juce::AudioChannelSet::disabled();
    return plugin.setBusesLayout (layout);
}

std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& file, juce::String& error)
{
    juce::WavAudioFormat wav;
    auto stream = file.createInputStream();
    if (stream == nullptr)
    {
        error = "cannot read the input " + file.getFullPathName();
        return {};
    }
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        error = "the input " + file.getFullPathName() + " is not a WAV file";
    else if (reader->numChannels < 1 || reader->numChannels > 2)
        error = "the input " + file.getFullPathName() + " has " + juce::String (reader->numChannels) +
                " channels; only mono and stereo are rendered";
    if (error.isNotEmpty())
        reader.reset();
    return reader;
}

std::unique_ptr<juce::AudioFormatWriter> openOutput (const juce::File& file, double sampleRate, int channels, juce::String& error)
{
    if (! file.deleteFile())
    {
        error = "cannot replace the output " + file.getFullPathName();
        return {};
    }
    auto stream = file.createOutputStream();
    if (stream == nullptr)
    {
        error = "cannot write the output " + file.getFullPathName();
        return {};
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 32, {}, 0));
    if (writer == nullptr)
        error = "cannot write a 32-bit float WAV file at " + juce::String (sampleRate) + " Hz";
    else
        stream.release(); // the writer owns it now
    return writer;
}

int run (const CheckOptions& options)
{
    juce::String error;
    std::unique_ptr<juce::AudioFormatReader> input;
    if (options.input != juce::File())
    {
        input = openInput (options.input, error);
        if (input == nullptr)
            return fail (error);
    }
    const double sampleRate = input != nullptr ? input->sampleRate : options.sampleRate.value_or (CheckOptions::defaultSampleRate);

    juce::VST3PluginFormat format;
    const auto file = PluginLoading::fileToLoad (options.plugin);
    report ("plugin", options.plugin.getFullPathName());
    report ("loaded", file.getFullPathName());
    auto plugin = PluginLoading::load (format, file, sampleRate, options.blockSize, error);
    if (plugin == nullptr)
        return fail (error);

    const auto name = plugin->getName();
    const auto parameterCount = (int) HostedParameters::own (*plugin).size();
    report ("name", name);
    report ("parameters", juce::String (parameterCount));
    report ("midi controller parameters", juce::String (plugin->getParameters().size() - parameterCount));
    bool passed = check ("name", name == expectedName, "expected \"" + juce::String (expectedName) + "\", the plug-in is \"" + name + "\"");
    if (options.expectedParameters)
        passed &= check ("parameters", parameterCount == *options.expectedParameters,
                         "expected " + juce::String (*options.expectedParameters) + ", the plug-in has " + juce::String (parameterCount));
    passed &= reportBuses (*plugin);

    if (const auto problem = applySettings (*plugin, options.settings); problem.isNotEmpty())
        return fail (problem);
    if (input != nullptr && ! setRenderLayout (*plugin, (int) input->numChannels))
        return fail ("the plug-in refuses " + juce::String (input->numChannels) + " channels in and out with the key bus off");

    plugin->setNonRealtime (true); // a render of files, as vesk-render's
    plugin->prepareToPlay (sampleRate, options.blockSize);
    serveMessages();
    const int latency = plugin->getLatencySamples();
    // The tail as the host learns it, in whole samples.
    const auto tail = (juce::int64) std::llround (plugin->getTailLengthSeconds() * sampleRate);
    report ("sample rate", juce::String (sampleRate));
    report ("block size", juce::String (options.blockSize));
    report ("latency", juce::String (latency));
    report ("tail", juce::String (tail));
    if (options.expectedLatency)
        passed &= check ("latency", latency == *options.expectedLatency,
                         "expected " + juce::String (*options.expectedLatency) + " samples, the plug-in reports " + juce::String (latency));

    if (input != nullptr)
    {
        const int channels = plugin->getMainBusNumOutputChannels();
        auto writer = openOutput (options.output, sampleRate, channels, error);
        if (writer == nullptr)
            return fail (error);
        const auto rendered = HostedRender::run (*plugin, *input, *writer, options.blockSize, latency, tail);
        writer.reset(); // completes the WAV header
        if (rendered.error.isNotEmpty())
        {
            options.output.deleteFile();
            return fail (rendered.error);
        }
        report ("input", options.input.getFullPathName());
        report ("input channels", juce::String (input->numChannels));
        report ("input samples", juce::String (input->lengthInSamples));
        report ("output", options.output.getFullPathName());
        report ("output channels", juce::String (channels));
        report ("output samples", juce::String (rendered.samplesWritten));
    }
    plugin->releaseResources();
    return passed ? EXIT_SUCCESS : exitFailure;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int index = 1; index < argc; ++index)
        arguments.add (juce::String::fromUTF8 (argv[index]));

    const auto parsed = parseCheckOptions (arguments, juce::File::getCurrentWorkingDirectory());
    if (parsed.error.isNotEmpty())
        return fail (parsed.error + "\n\n" + checkUsageText(), exitUsage);
    if (parsed.options.help)
    {
        std::cout << checkUsageText();
        return EXIT_SUCCESS;
    }

    // JUCE's VST3 host calls the plug-in on the message thread: this one.
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    return run (parsed.options);
}
