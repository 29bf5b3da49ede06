// What the processor does itself around the engine: its identity and buses, the latency it reports,
// the host calls and the "bypass" parameter it routes, and the work it adds to every block.
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/TempoPlayHead.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TestSignals;

namespace
{
/** Parameters at which neither module touches the dry signal. */
void makeDryOnly (ProcessorHarness& h)
{
    h.set ("rsEnable", 0.0f);
    h.set ("vsEnable", 0.0f);
}
} // namespace

TEST (Processor, Identity)
{
    VeskAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Vesk");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 2.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 4);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    ASSERT_EQ (processor.getBusCount (true), 2);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Key");
    EXPECT_TRUE (processor.getBus (true, 1)->isEnabledByDefault());
}

TEST (Processor, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out, key; bool supported; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), Set::mono(), true },
        { Set::mono(), Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), Set::disabled(), true },
        { Set::stereo(), Set::stereo(), Set::create5point1(), false },
        { Set::stereo(), Set::mono(), Set::stereo(), false },
        { Set::mono(), Set::stereo(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), Set::stereo(), false },
        { Set::quadraphonic(), Set::quadraphonic(), Set::disabled(), false },
        { Set::disabled(), Set::stereo(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), Set::stereo(), false },
    };
    VeskAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.inputBuses.add (c.key);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription() << ", key " << c.key.getDescription();
    }
}

TEST (Processor, LatencyFollowsModeAndRate)
{
    struct Case { double rate; int mode; int samples; };
    const Case cases[] = {
        { 44100, 0, 11025 }, { 44100, 1, 26460 }, { 44100, 2, 66150 },
        { 48000, 0, 12000 }, { 48000, 1, 28800 }, { 48000, 2, 72000 },
        { 96000, 0, 24000 }, { 96000, 1, 57600 }, { 96000, 2, 144000 },
        { 22050, 0, 5513 }, // 5512.5 rounds away from zero
    };
    for (const auto& c : cases)
    {
        ProcessorHarness h (c.rate);
        h.set ("latencyMode", (float) c.mode);
        h.prepare();
        EXPECT_EQ (h.processor.getLatencySamples(), c.samples) << c.rate << " mode " << c.mode;
        EXPECT_EQ (h.processor.telemetry().latencySamples.load(), c.samples);
        // The ring holds the latency: an impulse comes out exactly that much later.
        makeDryOnly (h);
        const auto out = h.renderMono (impulseAt (c.samples + 100, 0), 4096);
        EXPECT_EQ (firstNonZero (out[0]), c.samples) << c.rate << " mode " << c.mode;
    }
}

TEST (Processor, LatencyChangesBeforePrepareStayZero)
{
    ProcessorHarness h;
    h.set ("latencyMode", 0.0f);
    h.set ("latencyMode", 1.0f);
    EXPECT_EQ (h.processor.getLatencySamples(), 0);
    EXPECT_EQ (h.processor.telemetry().latencySamples.load(), 0);
}

TEST (Processor, LatencyModeChangeWhilePreparedIsReportedAtOnce)
{
    ProcessorHarness h;
    h.prepare();
    EXPECT_EQ (h.processor.getLatencySamples(), 72000);
    h.set ("latencyMode", 0.0f);
    EXPECT_EQ (h.processor.getLatencySamples(), 12000);
}

// A host's releaseResources resets the engine: nothing played before it comes out after it.
TEST (Processor, ReleaseResourcesSilencesTheDelayLine)
{
    ProcessorHarness h;
    makeDryOnly (h);
    h.set ("latencyMode", 0.0f);
    h.prepare();
    h.renderMono (std::vector<float> (6000, 0.5f));
    h.processor.releaseResources();
    const auto out = h.renderMono (std::vector<float> (12000, 0.0f));
    EXPECT_EQ (firstNonZero (out[0]), -1);
}

// The "bypass" parameter sends blocks down the engine's bypassed path, past the output gain and
// the meters; switched off, the chain plays again.
TEST (Processor, BypassParameterRoutesBlocksPastTheChain)
{
    ProcessorHarness h;
    makeDryOnly (h);
    h.set ("latencyMode", 0.0f);
    h.set ("outputGain", -12.0f);
    h.set ("bypass", 1.0f);
    h.prepare();
    const auto bypassed = h.renderMono (impulseAt (12100, 0, 0.5f));
    EXPECT_EQ (bypassed[0][12000], 0.5f);
    EXPECT_EQ (h.processor.telemetry().inputLevel.load(), 0.0f);

    h.set ("bypass", 0.0f);
    const auto played = h.renderMono (impulseAt (12100, 0, 0.5f));
    EXPECT_NEAR (played[0][12000], 0.5f * std::pow (10.0f, -12.0f / 20.0f), 1e-6f);
    EXPECT_GT (h.processor.telemetry().inputLevel.load(), 0.0f);
}

// The host path allocates nothing either: the processor reads the parameters and takes the curve
// tables every block before the engine runs.
TEST (Processor, ProcessBlockDoesNotAllocate)
{
    if (! AllocationScope::isAvailable())
        GTEST_SKIP() << "allocations are not countable in this build";

    // The track alone, then hits from clicks on the key with both lengths synced to the play head's tempo.
    for (const bool fromKey : { false, true })
    {
        SCOPED_TRACE (fromKey ? "hits from the key, lengths synced" : "hits from the track");
        ProcessorHarness h;
        TempoPlayHead playHead (128.0);
        if (fromKey)
        {
            h.set ("triggerSource", 1.0f);
            h.set ("rsSync", 9.0f);
            h.set ("vsSync", 6.0f);
            h.processor.setPlayHead (&playHead);
        }
        h.prepare();
        juce::AudioBuffer<float> buffer (fromKey ? 4 : 2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
        juce::Random random (3);

        AllocationScope scope;
        for (int block = 0; block < 200; ++block)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, ((block * 512 + i) % 4800 == 0 && (ch >= 2) == fromKey) ? 0.9f : random.nextFloat() * 0.01f);
            h.processor.processBlock (buffer, midi);
        }
        EXPECT_EQ (scope.allocations(), 0);
        EXPECT_GT (h.processor.telemetry().onsetCount.load(), 10);
        h.processor.setPlayHead (nullptr);
    }
}

// JUCE's stand-alone switches every bus but the main ones off; there the key must stay on, as two more
// inputs of the audio device. In a plug-in the host may switch it off.
TEST (Processor, TheKeyStaysOnOnlyInTheStandAlone)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        VeskAudioProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor.disableNonMainBuses();
        const bool standAlone = type == juce::AudioProcessor::wrapperType_Standalone;
        EXPECT_EQ (processor.getBus (true, 1)->isEnabled(), standAlone) << processor.getWrapperTypeDescription (type);
        EXPECT_EQ (processor.getTotalNumInputChannels(), standAlone ? 4 : 2);
    }
}


// The tempo synced lengths follow comes from the host's play head; a block without a position keeps the
// last tempo given, and with no tempo ever given (no play head: the stand-alone) it is "ownTempo".
TEST (Processor, SyncedLengthsFollowThePlayHeadsTempo)
{
    VeskAudioProcessor processor;
    processor.parameters.getParameter ("ownTempo")->setValueNotifyingHost (processor.parameters.getParameter ("ownTempo")->convertTo0to1 (93.5f));
    processor.prepareToPlay (48000.0, 256);
    const auto tempoAfterABlock = [&processor] {
        juce::AudioBuffer<float> buffer (4, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        const auto& telemetry = processor.telemetry();
        return std::pair { telemetry.tempoBpm.load(), telemetry.tempoFromHost.load() };
    };
    EXPECT_EQ (tempoAfterABlock(), std::pair (93.5, false)) << "no play head";

    TempoPlayHead playHead (std::nullopt);
    processor.setPlayHead (&playHead);
    EXPECT_EQ (tempoAfterABlock(), std::pair (93.5, false)) << "a position without a tempo";
    for (const double bpm : { 60.0, 120.0, 174.0 })
    {
        playHead.bpm = bpm;
        EXPECT_EQ (tempoAfterABlock(), std::pair (bpm, true));
    }
    playHead.givesPosition = false;
    EXPECT_EQ (tempoAfterABlock(), std::pair (174.0, true)) << "a block without a position keeps the last tempo";
    processor.setPlayHead (nullptr);
}
