// The built stand-alone application on a JACK server, as Linux musicians run it: a private jackd on
// its dummy driver, the application under its own Xvfb display with JACK chosen in its settings
// file, and two test clients that play a click train into it and record what comes back.
#include "PluginProcessor.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
using namespace std::chrono_literals;

constexpr int sampleRate = 48000;
constexpr int period = 1024;
constexpr int clickSpacing = 24000; // one hit every 0.5 s
constexpr int clickLength = 400;
constexpr int recordLength = 3 * sampleRate;

/** A program this test started, stopped (SIGTERM, then SIGKILL if it lingers) when it goes. */
class ChildProcess
{
public:
    ChildProcess (const std::vector<std::string>& arguments, const std::vector<std::string>& environmentChanges, const std::string& logFile,
                  int keepOpenDescriptor = -1)
    {
        std::vector<std::string> environment = environmentChanges;
        for (char** variable = environ; *variable != nullptr; ++variable)
        {
            const std::string entry = *variable;
            const auto name = entry.substr (0, entry.find ('=') + 1);
            bool replaced = false;
            for (const auto& change : environmentChanges)
                replaced = replaced || change.rfind (name, 0) == 0;
            if (! replaced)
                environment.push_back (entry);
        }

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
        if (keepOpenDescriptor >= 0)
            posix_spawn_file_actions_adddup2 (&actions, keepOpenDescriptor, keepOpenDescriptor); // clears close-on-exec

        std::vector<char*> argv, envp;
        for (const auto& a : arguments)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);
        for (const auto& e : environment)
            envp.push_back (const_cast<char*> (e.c_str()));
        envp.push_back (nullptr);
        if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~ChildProcess() { stop(); }

    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

    bool isRunning()
    {
        if (pid <= 0)
            return false;
        if (waitpid (pid, nullptr, WNOHANG) == pid)
            pid = -1;
        return pid > 0;
    }

    void stop()
    {
        if (! isRunning())
            return;
        kill (pid, SIGTERM);
        for (int waited = 0; waited < 50 && isRunning(); ++waited)
            std::this_thread::sleep_for (100ms);
        if (isRunning())
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
            pid = -1;
        }
    }

private:
    pid_t pid = -1;
};

template <typename Condition>
bool waitFor (Condition condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (50ms);
    }
    return true;
}

std::string logTail (const juce::File& log) { return juce::StringArray::fromLines (log.loadFileAsString()).joinIntoString ("\n").getLastCharacters (2000).toStdString(); }

/** Settings for the stand-alone: "Low (250 ms)" look-ahead, the Reverse Swell before each hit only,
    the Volume Shape off (so the hit itself passes unchanged). */
juce::MemoryBlock testState (int& reportedLatency)
{
    VeskAudioProcessor processor;
    const auto set = [&] (const char* id, float value) {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    set ("latencyMode", 0.0f);
    set ("vsEnable", 0.0f);
    set ("rsDirection", 0.0f);
    set ("rsLength", 150.0f);
    processor.prepareToPlay (sampleRate, period);
    reportedLatency = processor.getLatencySamples();
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

/** The stand-alone's settings file as its first run on JACK would leave it: JACK's "system" device,
    input not muted, and the plug-in state. */
void writeSettings (const juce::File& home, const juce::MemoryBlock& state)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Vesk";
    options.filenameSuffix = ".settings";
    juce::PropertiesFile settings (home.getChildFile (".config/Vesk.settings"), options);
    juce::XmlElement device ("DEVICESETUP");
    device.setAttribute ("deviceType", "JACK");
    device.setAttribute ("audioInputDeviceName", "system");
    device.setAttribute ("audioOutputDeviceName", "system");
    device.setAttribute ("audioDeviceRate", sampleRate);
    device.setAttribute ("audioDeviceBufferSize", period);
    settings.setValue ("audioSetup", &device);
    settings.setValue ("shouldMuteInput", false);
    settings.setValue ("filterState", state.toBase64Encoding());
    ASSERT_TRUE (settings.saveIfNeeded());
}

/** A client playing one decaying noise burst every clickSpacing samples over a quiet tone (a swell is
    made from the sound just before its hit, so a click in silence would raise a silent swell), and
    marking the first sample of each click on a second port. */
struct ClickSender
{
    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* marker = nullptr;
    std::atomic<bool> playing { false };
    int64_t frame = 0;
    std::vector<float> click;

    static int process (jack_nframes_t n, void* self) { return static_cast<ClickSender*> (self)->render (n); }

    int render (jack_nframes_t n)
    {
        auto* samples = static_cast<float*> (jack_port_get_buffer (out, n));
        auto* marks = static_cast<float*> (jack_port_get_buffer (marker, n));
        const bool on = playing.load();
        for (jack_nframes_t i = 0; i < n; ++i, ++frame)
        {
            const auto inClick = (frame % clickSpacing) - clickSpacing / 4;
            const auto tone = 0.05 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (double) frame / sampleRate);
            samples[i] = on ? (float) tone + (inClick >= 0 && inClick < clickLength ? click[(size_t) inClick] : 0.0f) : 0.0f;
            marks[i] = on && inClick == 0 ? 1.0f : 0.0f;
        }
        return 0;
    }
};

enum Track
{
    dryTrack,
    markerTrack,
    wetLeft,
    wetRight,
    trackCount
};

/** A client recording the sender's signal and click marks and both channels of the stand-alone's
    output, from one cycle on; before that it only notes whether the stand-alone's output has sound. */
struct Recorder
{
    jack_client_t* client = nullptr;
    jack_port_t* in[trackCount] {};
    std::atomic<bool> heardOutput { false };
    std::atomic<bool> recording { false };
    std::atomic<int> recorded { 0 };
    std::vector<std::vector<float>> tracks { trackCount, std::vector<float> (recordLength) };

    static int process (jack_nframes_t n, void* self) { return static_cast<Recorder*> (self)->record (n); }

    int record (jack_nframes_t n)
    {
        if (! recording.load())
        {
            const auto* wet = static_cast<const float*> (jack_port_get_buffer (in[wetLeft], n));
            if (std::any_of (wet, wet + n, [] (float x) { return x != 0.0f; }))
                heardOutput = true;
            return 0;
        }
        const int start = recorded.load();
        const int count = std::min ((int) n, recordLength - start);
        for (int t = 0; t < trackCount; ++t)
        {
            const auto* samples = static_cast<const float*> (jack_port_get_buffer (in[t], n));
            std::copy (samples, samples + count, tracks[t].begin() + start);
        }
        recorded.store (start + count);
        return 0;
    }
};

jack_client_t* openClient (const char* name, const std::string& server)
{
    jack_status_t status;
    return jack_client_open (name, (jack_options_t) (JackNoStartServer | JackServerName), &status, server.c_str());
}
} // namespace

TEST (JackStandalone, ClickTrainComesBackDelayedByTheLatencyAndHitsFire)
{
    const juce::File app (VESK_STANDALONE_APP);
    ASSERT_TRUE (app.existsAsFile()) << app.getFullPathName();

    const auto work = juce::File::createTempFile ("vesk-jack");
    ASSERT_TRUE (work.createDirectory());
    const auto home = work.getChildFile ("home");
    int latency = 0;
    writeSettings (home, testState (latency));
    ASSERT_EQ (latency, sampleRate / 4);

    const std::string server = "vesk-test-" + std::to_string (getpid());
    const auto jackLog = work.getChildFile ("jackd.log"), xvfbLog = work.getChildFile ("xvfb.log"), appLog = work.getChildFile ("vesk.log");
    const std::vector<std::string> serverEnvironment { "JACK_NO_AUDIO_RESERVATION=1", "JACK_DEFAULT_SERVER=" + server, "JACK_NO_START_SERVER=1" };

    // Stopped in reverse order of starting: the JACK server first (it tells its clients it is going),
    // then the stand-alone, then the display.
    int displayPipe[2];
    ASSERT_EQ (pipe (displayPipe), 0);
    ChildProcess xvfb ({ "Xvfb", "-displayfd", std::to_string (displayPipe[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp" }, {},
                       xvfbLog.getFullPathName().toStdString(), displayPipe[1]);
    close (displayPipe[1]);
    std::string display;
    pollfd readable { displayPipe[0], POLLIN, 0 };
    if (poll (&readable, 1, 10000) == 1)
    {
        char text[16] {};
        if (read (displayPipe[0], text, sizeof (text) - 1) > 0)
            display = ":" + std::to_string (std::atoi (text));
    }
    close (displayPipe[0]);
    ASSERT_FALSE (display.empty()) << "Xvfb did not start:\n" << logTail (xvfbLog);

    std::unique_ptr<ChildProcess> jackd;
    std::unique_ptr<ChildProcess> vesk;
    jack_client_t* probe = nullptr;
    jackd = std::make_unique<ChildProcess> (std::vector<std::string> { "jackd", "--no-realtime", "--sync", "--timeout", "4000", "--name", server,
                                                                       "-d", "dummy", "-r", std::to_string (sampleRate), "-p",
                                                                       std::to_string (period), "-C", "4", "-P", "2" },
                                            serverEnvironment, jackLog.getFullPathName().toStdString());
    const auto cleanUp = [&] {
        if (probe != nullptr)
            jack_client_close (probe);
        probe = nullptr;
        jackd.reset();
        vesk.reset();
        // A client that does not see its server go leaves its semaphore behind.
        for (const auto& leftover : juce::File ("/dev/shm").findChildFiles (juce::File::findFiles, false, "jack_sem.*_" + juce::String (server) + "_*"))
            leftover.deleteFile();
    };
    struct Guard
    {
        std::function<void()> run;
        ~Guard() { run(); }
    } guard { [&] {
        cleanUp();
        work.deleteRecursively(); // the logs a failure needs are in its message
    } };

    ASSERT_TRUE (waitFor ([&] { return (probe = openClient ("vesk-test-probe", server)) != nullptr || ! jackd->isRunning(); }, 10s) && probe != nullptr)
        << "jackd did not start:\n" << logTail (jackLog);
    ASSERT_EQ (jack_get_sample_rate (probe), (jack_nframes_t) sampleRate);

    std::vector<std::string> appEnvironment = serverEnvironment;
    appEnvironment.push_back ("HOME=" + home.getFullPathName().toStdString());
    appEnvironment.push_back ("DISPLAY=" + display);
    vesk = std::make_unique<ChildProcess> (std::vector<std::string> { app.getFullPathName().toStdString() }, appEnvironment,
                                           appLog.getFullPathName().toStdString());
    ASSERT_TRUE (waitFor ([&] { return jack_port_by_name (probe, "Vesk:out_2") != nullptr || ! vesk->isRunning(); }, 30s)
                 && jack_port_by_name (probe, "Vesk:out_2") != nullptr)
        << "the stand-alone did not open JACK:\n" << logTail (appLog);
    // The key's two inputs follow the track's. JUCE opens one input port per capture channel of the
    // device, so the server offers four.
    for (const char* keyPort : { "Vesk:in_3", "Vesk:in_4" })
        EXPECT_NE (jack_port_by_name (probe, keyPort), nullptr) << keyPort;

    ClickSender sender;
    juce::Random random (5);
    for (int i = 0; i < clickLength; ++i)
        sender.click.push_back ((random.nextFloat() * 1.6f - 0.8f) * std::exp (-(float) i / 80.0f));
    Recorder recorder;
    sender.client = openClient ("vesk-test-send", server);
    recorder.client = openClient ("vesk-test-record", server);
    ASSERT_NE (sender.client, nullptr);
    ASSERT_NE (recorder.client, nullptr);
    sender.out = jack_port_register (sender.client, "clicks", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    sender.marker = jack_port_register (sender.client, "marks", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    const char* trackNames[] = { "dry", "marks", "wet_1", "wet_2" };
    for (int t = 0; t < trackCount; ++t)
        recorder.in[t] = jack_port_register (recorder.client, trackNames[t], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (sender.client, ClickSender::process, &sender);
    jack_set_process_callback (recorder.client, Recorder::process, &recorder);
    ASSERT_EQ (jack_activate (sender.client), 0);
    ASSERT_EQ (jack_activate (recorder.client), 0);

    const auto senderPort = std::string (jack_port_name (sender.out));
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>> { { senderPort, "Vesk:in_1" },
                                                                                     { senderPort, "Vesk:in_2" },
                                                                                     { senderPort, "vesk-test-record:dry" },
                                                                                     { jack_port_name (sender.marker), "vesk-test-record:marks" },
                                                                                     { "Vesk:out_1", "vesk-test-record:wet_1" },
                                                                                     { "Vesk:out_2", "vesk-test-record:wet_2" } })
        ASSERT_EQ (jack_connect (probe, from.c_str(), to.c_str()), 0) << from << " -> " << to;

    // The stand-alone opens its JACK ports before it has restored its state and started its processor,
    // and its input stays muted until its message loop has read the settings: the take starts once
    // the input comes out.
    sender.playing = true;
    ASSERT_TRUE (waitFor ([&] { return recorder.heardOutput.load(); }, 30s)) << "no sound from the stand-alone:\n" << logTail (appLog);
    // Freewheeling, the server runs every client to the end of each cycle as fast as they go, so a
    // busy machine cannot make a client miss a cycle as it can in real time.
    ASSERT_EQ (jack_set_freewheel (probe, 1), 0);
    recorder.recording = true;
    const bool complete = waitFor ([&] { return recorder.recorded.load() >= recordLength; }, 30s);
    jack_set_freewheel (probe, 0);
    jack_client_close (sender.client);
    jack_client_close (recorder.client);
    ASSERT_TRUE (complete) << "recorded " << recorder.recorded.load() << " samples:\n" << logTail (jackLog);

    // The stand-alone's output against the sender's signal as the recorder heard it in the same cycles.
    const auto& dry = recorder.tracks[dryTrack];
    std::vector<int> clickStarts;
    for (int i = 0; i < recordLength; ++i)
        if (recorder.tracks[markerTrack][(size_t) i] != 0.0f)
            clickStarts.push_back (i);
    ASSERT_GE (clickStarts.size(), 5u);

    // Where a riser may play, up to the delayed hit: rsLength is 150 ms.
    constexpr int riserSpan = sampleRate / 5;
    const auto inRiser = [&] (int i) {
        return std::any_of (clickStarts.begin(), clickStarts.end(), [&] (int start) { return i >= start - riserSpan && i < start; });
    };

    for (int ch : { wetLeft, wetRight })
    {
        SCOPED_TRACE (testing::Message() << "channel " << ch - wetLeft + 1);
        const auto& wet = recorder.tracks[(size_t) ch];
        // Everywhere but the risers, the output is the input exactly `latency` samples later,
        // the clicks included.
        int mismatches = 0, compared = 0;
        for (int i = 0; i + latency < recordLength; ++i)
            if (! inRiser (i))
            {
                ++compared;
                mismatches += wet[(size_t) (i + latency)] != dry[(size_t) i];
            }
        EXPECT_EQ (mismatches, 0) << "of " << compared << " samples";

        // Every hit fired a swell: a riser ending on the delayed hit.
        int risers = 0;
        for (const int start : clickStarts)
        {
            if (start < riserSpan || start + latency > recordLength)
                continue;
            double energy = 0.0;
            for (int i = start - sampleRate / 10; i < start; ++i)
                energy += std::pow ((double) wet[(size_t) (i + latency)] - dry[(size_t) i], 2.0);
            EXPECT_GT (std::sqrt (energy / (sampleRate / 10)), 1.0e-3) << "no swell before the click at " << start;
            ++risers;
        }
        EXPECT_GE (risers, 4);
    }

}
