// The message thread and the audio thread working on one processor at the same time, as in a host:
// curves pushed, presets applied, states restored, the latency mode changed and editors opened and
// closed while blocks are processed, the latency mode changed while the host prepares again, from
// the audio thread itself and by a state restored on a host thread; a host thread saving the state
// while the message thread changes the curves; and two threads restoring curves at once. Run under
// ThreadSanitizer this must report nothing.
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "params/ParameterList.h"
#include "state/StateXml.h"
#include "state/VeskStateKeys.h"
#include "support/HandedOverCurves.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
/** A sorted random curve with end points at x = 0 and x = 1. */
CurvePoints randomCurve (std::mt19937& generator)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::uniform_int_distribution<int> innerCount (0, 6);
    CurvePoints points { { 0.0f, unit (generator) } };
    const int inner = innerCount (generator);
    for (int i = 1; i <= inner; ++i)
        points.push_back ({ (float) i / (float) (inner + 1), unit (generator) });
    points.push_back ({ 1.0f, unit (generator) });
    return points;
}

void setAsHost (VeskAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
}

/** Saved states of a few differing settings, taken before the threads start. */
std::vector<juce::MemoryBlock> sampleStates()
{
    VeskAudioProcessor source;
    std::vector<juce::MemoryBlock> states;
    const std::pair<const char*, float> settings[] = { { SwellParameters::mode.id, 1.0f }, { SwellParameters::direction.id, 2.0f },
                                                       { TriggerParameters::threshold.id, -50.0f }, { ShapeParameters::templateChoice.id, 3.0f } };
    for (const auto& [id, value] : settings)
    {
        setAsHost (source, id, value);
        source.curves().replace (CurveKind::swell, { { 0.0f, 0.0f }, { 0.3f, value / 60.0f }, { 1.0f, 1.0f } });
        states.emplace_back();
        source.getStateInformation (states.back());
    }
    return states;
}

TEST (Concurrency, MessageThreadWorkWhileAudioRuns)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    constexpr int iterations = 40;
    const int latencyForMode[] = { 12000, 28800, 72000 };

    VeskAudioProcessor processor;
    processor.setRandomSeed (5);
    setAsHost (processor, TriggerParameters::threshold.id, -40.0f);
    processor.prepareToPlay (rate, block);
    const auto states = sampleStates();

    std::atomic<bool> stop { false };
    std::atomic<bool> outputFinite { true };
    std::atomic<int> blocksProcessed { 0 };

    std::thread audioThread ([&] {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        std::mt19937 generator (3);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        for (int n = 0; ! stop.load(); ++n)
        {
            // A hit every 24 blocks (256 ms), silence in between.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, n % 24 == 0 ? noise (generator) * (1.0f - (float) i / block) : 0.0f);
            processor.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                if (! std::isfinite (buffer.getMagnitude (ch, 0, block)))
                    outputFinite = false;
            ++blocksProcessed;
        }
    });

    std::mt19937 generator (17);
    int lastMode = 2;
    for (int i = 0; i < iterations; ++i)
    {
        processor.curves().pushPoints (i % 2 == 0 ? CurveKind::swell : CurveKind::shape, randomCurve (generator));
        processor.applyFactoryPreset (i % 8);
        const auto& state = states[(size_t) i % states.size()];
        processor.setStateInformation (state.getData(), (int) state.getSize());
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);

        lastMode = i % 3;
        setAsHost (processor, ProcessorParameters::latencyMode.id, (float) lastMode);

        if (i % 4 == 0)
        {
            // No ASSERT here: returning early would leave the audio thread running.
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            EXPECT_NE (editor, nullptr);
            pumpMessagesFor (30); // lets the editor's timers poll the processor while audio runs
        }
        pumpMessagesFor (5);
    }

    stop = true;
    audioThread.join();

    EXPECT_TRUE (outputFinite.load());
    EXPECT_GT (blocksProcessed.load(), 0);
    EXPECT_EQ (processor.telemetry().latencySamples.load(), latencyForMode[lastMode]);
    EXPECT_EQ (processor.getLatencySamples(), latencyForMode[lastMode]);
}

// A host preparing again (another rate, a new device) while the user switches the latency mode. Once both
// threads are done, the latency is the one of the last mode at the last rate: no update was lost to the
// other thread, and the ring was never read past its end in between.
TEST (Concurrency, LatencyModeSwitchedWhilePreparing)
{
    constexpr double rates[] = { 96000.0, 44100.0, 48000.0 };
    constexpr int block = 256;
    constexpr int prepares = 90;
    const int latencyForModeAtLastRate[] = { 12000, 28800, 72000 }; // the last prepare is at 48 kHz
    static_assert (rates[(prepares - 1) % 3] == 48000.0);

    VeskAudioProcessor processor;
    processor.setRandomSeed (9);
    std::atomic<bool> audioDone { false };
    std::atomic<bool> outputFinite { true };

    std::thread audioThread ([&] {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int n = 0; n < prepares; ++n)
        {
            processor.prepareToPlay (rates[n % 3], block);
            for (int b = 0; b < 8; ++b)
            {
                buffer.clear();
                buffer.setSample (0, 0, 1.0f); // a click per block keeps the delay line busy
                buffer.setSample (1, 0, -1.0f);
                processor.processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    if (! std::isfinite (buffer.getMagnitude (ch, 0, block)))
                        outputFinite = false;
            }
        }
        audioDone = true;
    });

    int lastMode = 2;
    int switches = 0;
    while (! audioDone.load())
    {
        lastMode = (lastMode + 1) % 3;
        setAsHost (processor, ProcessorParameters::latencyMode.id, (float) lastMode);
        ++switches;
    }
    audioThread.join();

    EXPECT_TRUE (outputFinite.load());
    EXPECT_GT (switches, prepares); // the two threads overlapped
    EXPECT_EQ (processor.telemetry().latencySamples.load(), latencyForModeAtLastRate[lastMode]);
    EXPECT_EQ (processor.getLatencySamples(), latencyForModeAtLastRate[lastMode]);
}
// A host saving the state on a thread of its own (VST3 and LV2 hosts do) while, on the message thread,
// the user draws curves in the editor, applies presets and a restore replaces the curves. The point
// lists are copied and replaced under their lock, so ThreadSanitizer sees no race, and every saved
// state holds whole curves.
TEST (Concurrency, StateSavedOnAHostThreadWhileCurvesChange)
{
    VeskAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto& content = dynamic_cast<VeskAudioProcessorEditor&> (*editor).getContent();
    std::vector<juce::MemoryBlock> states (4); // each with both curves, like every list written here
    for (size_t i = 0; i < states.size(); ++i)
    {
        VeskAudioProcessor source;
        source.applyFactoryPreset ((int) i + 1);
        source.getStateInformation (states[i]);
    }

    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 };
    std::atomic<int> brokenSaves { 0 };
    std::thread hostThread ([&] {
        while (! stop.load())
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            // Every writer puts lists of two points or more, so a save with fewer caught one half-written.
            const auto xml = readStateXml (saved.getData(), (int) saved.getSize());
            const auto* curves = xml != nullptr ? xml->getChildByName (VeskStateKeys::kCustomCurves.toString()) : nullptr;
            if (curves == nullptr
                || VeskStateKeys::pointsFromString (curves->getStringAttribute (VeskStateKeys::kRsPoints.toString())).size() < 2
                || VeskStateKeys::pointsFromString (curves->getStringAttribute (VeskStateKeys::kVsPoints.toString())).size() < 2)
                ++brokenSaves;
            ++saves;
        }
    });

    std::mt19937 generator (23);
    for (int i = 0; i < 120 || saves.load() < 20; ++i)
    {
        content.swellPanel->curveEditor.setControlPoints (randomCurve (generator)); // as a drawn curve arrives
        content.shapePanel->curveEditor.setControlPoints (randomCurve (generator));
        processor.applyFactoryPreset (i % 8);
        const auto& state = states[(size_t) i % states.size()];
        processor.setStateInformation (state.getData(), (int) state.getSize());
        content.swellPanel->timerCallback(); // the panels reload the restored curves
        content.shapePanel->timerCallback();
    }
    stop = true;
    hostThread.join();

    EXPECT_GE (saves.load(), 20);
    EXPECT_EQ (brokenSaves.load(), 0);
}

/** A long list of points out of x order (as a damaged or hand-written state may hold), tracing a wave
    of the given number of cycles: long enough that sorting it takes milliseconds, so that two restores
    started together overlap even when the threads share one core. */
CurvePoints longScrambledCurve (float cycles)
{
    constexpr int count = 100003; // prime, so stepping by 1000 visits every x once
    CurvePoints points;
    for (int k = 0, i = 0; k < count; ++k, i = (i + 1000) % count)
    {
        const float x = (float) i / (float) (count - 1);
        points.push_back ({ x, 0.5f + 0.5f * std::sin (juce::MathConstants<float>::twoPi * cycles * x) });
    }
    return points;
}

CurvePoints sortedByX (CurvePoints points)
{
    std::stable_sort (points.begin(), points.end(), [] (const auto& a, const auto& b) { return a.x < b.x; });
    return points;
}

// A host restoring a session on a thread of its own while the message thread applies a preset: the two
// restores overlap, yet the one that ends last leaves its point lists, and the tables the audio thread
// takes are the ones rendered from those very lists, tagged with the same restore's template choices.
// Each round starts both restores together and then looks at what they left.
TEST (Concurrency, OverlappingRestoresKeepListsAndTablesTogether)
{
    struct Restore
    {
        CurvePoints swell, shape;
        int swellTemplate, shapeTemplate;
        CurveTable swellTable, shapeTable;
    };
    const auto restoreOf = [] (float cycles, int swellTemplate, int shapeTemplate) {
        Restore restore { longScrambledCurve (cycles), longScrambledCurve (cycles + 0.5f), swellTemplate, shapeTemplate, {}, {} };
        restore.swellTable = moduleTableFromPoints (CurveKind::swell, sortedByX (restore.swell));
        restore.shapeTable = moduleTableFromPoints (CurveKind::shape, sortedByX (restore.shape));
        return restore;
    };
    const std::array<Restore, 2> restores { restoreOf (1.0f, 1, 2), restoreOf (3.0f, 3, 4) };
    constexpr int rounds = 40;

    CurveState curves;
    HandedOverCurves audioSide (curves);
    std::atomic<int> roundStarted { -1 };
    std::atomic<int> restoresDone { 0 };
    const auto restoreEveryRound = [&] (const Restore& restore) {
        for (int round = 0; round < rounds; ++round)
        {
            while (roundStarted.load() < round)
                std::this_thread::yield();
            curves.restore (restore.swell, restore.shape, restore.swellTemplate, restore.shapeTemplate);
            ++restoresDone;
        }
    };
    std::thread first (restoreEveryRound, std::cref (restores[0]));
    std::thread second (restoreEveryRound, std::cref (restores[1]));

    int mixedRounds = 0;
    for (int round = 0; round < rounds; ++round)
    {
        roundStarted = round;
        while (restoresDone.load() < 2 * (round + 1))
            std::this_thread::yield();

        const auto lists = curves.copyBoth();
        const auto& last = lists.swell == restores[0].swell ? restores[0] : restores[1];
        const auto& swell = audioSide.latest (CurveKind::swell);
        const auto& shape = audioSide.latest (CurveKind::shape);
        if (lists.shape != last.shape || swell.table != last.swellTable || swell.templateIndex != last.swellTemplate
            || shape.table != last.shapeTable || shape.templateIndex != last.shapeTemplate)
            ++mixedRounds;
    }
    first.join();
    second.join();

    EXPECT_EQ (mixedRounds, 0) << "rounds out of " << rounds << " left the lists of one restore and the tables of the other";
}

/** Set on the threads a test runs as the host's audio thread. */
thread_local bool onTheAudioThread = false;

/** A host's listener: counts the calls it gets on the audio thread and keeps the last latency it is told. */
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor* changed, const ChangeDetails& details) override
    {
        if (onTheAudioThread)
            ++callsOnTheAudioThread;
        if (details.latencyChanged)
            latencyTold = changed->getLatencySamples();
    }

    std::atomic<int> callsOnTheAudioThread { 0 };
    std::atomic<int> latencyTold { 0 };
};

// Some hosts change parameters on the audio thread: JUCE's LV2 wrapper applies a host's patch:Set in
// run(), just before the block. A new latency mode is in force for that very block, but the host is told
// (setLatencySamples, updateHostDisplay: JUCE calls the host's listeners under its listener lock) by
// the message thread. A change made on the message thread is told before it returns, as ever.
TEST (Concurrency, LatencyModeChangedOnTheAudioThreadIsToldOnTheMessageThread)
{
    constexpr int block = 512;
    VeskAudioProcessor processor;
    processor.prepareToPlay (48000.0, block);
    ASSERT_EQ (processor.getLatencySamples(), 72000); // "High (1.5 s)"
    HostListener host;
    processor.addListener (&host);

    int latencyInForce = 0;
    std::thread audioThread ([&] {
        onTheAudioThread = true;
        auto* mode = processor.parameters.getParameter (ProcessorParameters::latencyMode.id);
        mode->setValueNotifyingHost (mode->convertTo0to1 (0.0f)); // "Low (250 ms)"
        latencyInForce = processor.telemetry().latencySamples.load(); // what the block's delay follows
        juce::AudioBuffer<float> buffer (2, block);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    });
    audioThread.join();

    EXPECT_EQ (host.callsOnTheAudioThread.load(), 0);
    EXPECT_EQ (latencyInForce, 12000);
    EXPECT_EQ (host.latencyTold.load(), 0);
    pumpMessagesUntil (2000.0, [&] { return host.latencyTold.load() != 0; });
    EXPECT_EQ (host.latencyTold.load(), 12000);
    EXPECT_EQ (processor.getLatencySamples(), 12000);

    setAsHost (processor, ProcessorParameters::latencyMode.id, 1.0f); // "Medium (600 ms)"
    EXPECT_EQ (host.latencyTold.load(), 28800);
    EXPECT_EQ (processor.getLatencySamples(), 28800);

    processor.removeListener (&host);
}

// Hosts restore a state on threads of their own (an LV2 host on its own thread, which is not JUCE's
// message thread), never on the audio thread: the host is told of the restored latency before the
// restore returns, as it always was, without waiting for the message thread.
TEST (Concurrency, LatencyRestoredOnAHostThreadIsToldAtOnce)
{
    juce::MemoryBlock lowLatencyState;
    {
        VeskAudioProcessor source;
        setAsHost (source, ProcessorParameters::latencyMode.id, 0.0f); // "Low (250 ms)"
        source.getStateInformation (lowLatencyState);
    }
    VeskAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    HostListener host;
    processor.addListener (&host);

    int toldBeforeRestoreReturned = 0;
    std::thread hostThread ([&] {
        processor.setStateInformation (lowLatencyState.getData(), (int) lowLatencyState.getSize());
        toldBeforeRestoreReturned = host.latencyTold.load();
    });
    hostThread.join();

    EXPECT_EQ (toldBeforeRestoreReturned, 12000);
    EXPECT_EQ (processor.getLatencySamples(), 12000);
    processor.removeListener (&host);
}
} // namespace
