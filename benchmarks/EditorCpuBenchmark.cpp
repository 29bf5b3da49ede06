// Prints what the open editor costs the message thread while audio plays: a drum loop runs through
// the processor in real time on its own thread, the editor sits in a window on the desktop, and the
// message thread's CPU time over a stretch of seconds is reported as a share of one core.
// Needs a display: scripts/run-editor-benchmark.sh runs it under Xvfb.
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "support/DrumLoop.h"
#include "support/MessagePump.h"
#include "support/BareXServer.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

/** Feeds the loop through the processor block by block at the pace of a sound card. */
class RealTimePlayer
{
public:
    RealTimePlayer (VeskAudioProcessor& processorToFeed, const DrumLoop& loopToPlay) : processor (processorToFeed), loop (loopToPlay)
    {
        thread = std::thread ([this] { run(); });
    }

    ~RealTimePlayer()
    {
        running = false;
        thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration<double> ((double) blockSize / sampleRate);
        auto due = std::chrono::steady_clock::now();
        int position = 0;
        const int length = loop.audio.getNumSamples();
        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (ch, i, loop.audio.getSample (ch, (position + i) % length));
            position = (position + blockSize) % length;
            processor.processBlock (block, midi);
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (due);
        }
    }

    VeskAudioProcessor& processor;
    const DrumLoop& loop;
    std::atomic<bool> running { true };
    std::thread thread;
};

/** The message thread's share of one core while the editor is open at `height` pixels high. */
double editorLoad (VeskAudioProcessor& processor, int height, int seconds)
{
    VeskAudioProcessorEditor editor (processor);
    editor.setSize (juce::roundToInt (height * 760.0 / 634.0), height);
    editor.addToDesktop (0);
    editor.setVisible (true);
    pumpMessagesFor (1000.0, true); // settle: first paints, fonts

    const double start = threadCpuSeconds();
    pumpMessagesFor (seconds * 1000.0, true);
    const double busy = threadCpuSeconds() - start;
    editor.removeFromDesktop();
    return busy / (double) seconds;
}
} // namespace

/** Arguments: seconds per measurement (default 10) and repeats (default 3). */
int main (int argc, char** argv)
{
    BareXServer::createWindowManagerAtoms(); // before JUCE looks them up, when it first opens the display
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    if (! DrumLoop::isAvailable())
    {
        std::fprintf (stderr, "The hydrogen-drumkits recordings are missing (run scripts/setup.sh).\n");
        return 1;
    }
    const int seconds = argc > 1 ? juce::jmax (1, std::atoi (argv[1])) : 10;
    const int repeats = argc > 2 ? juce::jmax (1, std::atoi (argv[2])) : 3;

    const auto loop = DrumLoop::rockPattern (sampleRate, 8.0);
    VeskAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    RealTimePlayer player (processor, loop);

    for (const int height : { 634, 1335 })
    {
        std::vector<double> loads;
        for (int r = 0; r < repeats; ++r)
            loads.push_back (editorLoad (processor, height, seconds));
        std::sort (loads.begin(), loads.end());
        std::printf ("editor %4d x %4d, audio playing: message thread min %5.1f %%   median %5.1f %% of one core (%d x %d s)\n",
                     juce::roundToInt (height * 760.0 / 634.0), height, loads.front() * 100.0, loads[loads.size() / 2] * 100.0, repeats,
                     seconds);
    }
    return 0;
}
