#include "support/AllocationCounter.h"
#include "support/DrumLoop.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorInspector.h"

#include <gtest/gtest.h>

namespace
{
std::vector<float> impulseAt (int length, int position, float value = 1.0f)
{
    std::vector<float> signal ((size_t) length, 0.0f);
    signal[(size_t) position] = value;
    return signal;
}

int firstNonZero (const std::vector<float>& signal)
{
    for (size_t i = 0; i < signal.size(); ++i)
        if (signal[i] != 0.0f)
            return (int) i;
    return -1;
}

/** Events a host may deliver besides notes: SysEx (timecode, a long dump, one cut off before its end)
    and channel messages cut short, all held in the buffer as given. Around them, a
    note-on of 64 and, last, one of 66. */
juce::MidiBuffer awkwardMidi()
{
    juce::MidiBuffer midi;
    int position = 0;
    const auto add = [&] (std::vector<juce::uint8> bytes) { midi.addEvent (bytes.data(), (int) bytes.size(), position++); };
    add ({ 0x90, 64, 100 });
    add ({ 0xf0, 0x7f, 0x7f, 0x01, 0x01, 0x20, 0x00, 0x00, 0x00, 0xf7 }); // MIDI timecode full frame: 10 bytes
    std::vector<juce::uint8> dump (300, 0x11);
    dump.front() = 0xf0;
    dump.back() = 0xf7;
    add (dump);
    add ({ 0xf0, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0x01, 0x02, 0x03 }); // SysEx without its end byte
    add ({ 0x90, 62 });  // note-on without its velocity
    add ({ 0x91 });      // a lone status byte
    add ({ 0xb0, 123 }); // "all notes off" without its value
    add ({ 0x80, 64 });  // note-off without its velocity
    add ({ 0x92, 66, 90 });
    return midi;
}

/** Parameters at which neither module touches the dry signal. */
void makeDryOnly (ProcessorHarness& h)
{
    h.set ("rsEnable", 0.0f);
    h.set ("vsEnable", 0.0f);
}
/** Renders like ProcessorHarness::render, but from channels that lie one after the other in one
    allocation, each starting `offset` floats past an aligned address, as a host's buffers may. */
std::vector<std::vector<float>> renderFromHostMemory (ProcessorHarness& h, const std::vector<std::vector<float>>& input, int block,
                                                      int offset)
{
    const int length = (int) input[0].size();
    const int stride = block + 16;
    std::vector<std::vector<float>> output (input.size(), std::vector<float> ((size_t) length));
    juce::HeapBlock<float> memory ((size_t) (stride * (int) input.size()), true);
    std::vector<float*> channels;
    for (int ch = 0; ch < (int) input.size(); ++ch)
        channels.push_back (memory.get() + ch * stride + offset);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += block)
    {
        const int n = juce::jmin (block, length - start);
        for (size_t ch = 0; ch < input.size(); ++ch)
            std::copy (input[ch].begin() + start, input[ch].begin() + start + n, channels[ch]);
        juce::AudioBuffer<float> buffer (channels.data(), (int) channels.size(), n);
        h.processor.processBlock (buffer, midi);
        for (size_t ch = 0; ch < input.size(); ++ch)
            std::copy (channels[ch], channels[ch] + n, output[ch].begin() + start);
    }
    return output;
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
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (Processor, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool supported; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
    };
    VeskAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported) << c.in.getDescription() << " -> " << c.out.getDescription();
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
        EXPECT_EQ (ProcessorInspector::lookahead (h.processor).length(), ProcessorInspector::maxLatencySamples (h.processor) + 8192);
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

TEST (Processor, DryPathIsDelayedByTheLatencyForAnyBlockSize)
{
    for (int block : { 1, 17, 512, 13000 })
    {
        ProcessorHarness h (48000.0, 2, block);
        makeDryOnly (h);
        h.set ("latencyMode", 0.0f);
        h.prepare();
        const auto out = h.renderMono (impulseAt (30000, 0), block);
        EXPECT_EQ (firstNonZero (out[0]), 12000) << "block " << block;
        EXPECT_EQ (firstNonZero (out[1]), 12000) << "block " << block;
        EXPECT_FLOAT_EQ (out[0][12000], 1.0f);
    }
}

TEST (Processor, PrepareAgainStartsFromSilence)
{
    ProcessorHarness h;
    makeDryOnly (h);
    h.set ("latencyMode", 0.0f);
    h.prepare();
    h.renderMono (std::vector<float> (6000, 0.5f));
    h.prepare(); // a host re-preparing without releasing
    const auto out = h.renderMono (std::vector<float> (12000, 0.0f));
    EXPECT_EQ (firstNonZero (out[0]), -1);
}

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

TEST (Processor, LatencyModeSwitchShortensTheDelayWithoutClearing)
{
    ProcessorHarness h (48000.0, 1, 512);
    makeDryOnly (h);
    h.prepare(); // High: 72000
    std::vector<float> ramp (80000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) (i + 1);
    h.renderMono (std::vector<float> (ramp.begin(), ramp.begin() + 40960));
    h.set ("latencyMode", 0.0f);
    const auto out = h.renderMono (std::vector<float> (ramp.begin() + 40960, ramp.end()));
    // The first block after the switch already reads 12000 samples back.
    EXPECT_FLOAT_EQ (out[0][0], ramp[40960 - 12000]);
}

// A latency computed for an earlier, higher rate can stand for a moment while a latency change on another
// thread and a new prepareToPlay cross; the delay line then holds it to the longest look-ahead of its ring.
TEST (Processor, LatencyLongerThanTheRingIsHeldToTheLongestLookahead)
{
    for (const bool bypassed : { false, true })
    {
        ProcessorHarness h (44100.0, 1, 512);
        makeDryOnly (h);
        h.set ("bypass", bypassed ? 1.0f : 0.0f);
        h.prepare();
        ProcessorInspector::telemetry (h.processor).latencySamples.store (144000); // High at 96 kHz; this ring holds 66150 + 8192
        const auto out = h.renderMono (impulseAt (70000, 0));
        EXPECT_EQ (firstNonZero (out[0]), 66150) << (bypassed ? "bypassed" : "processing");
    }
}

TEST (Processor, BypassDelaysTheDrySignalAndFreezesEverythingElse)
{
    ProcessorHarness h;
    h.set ("latencyMode", 0.0f);
    h.set ("outputGain", -12.0f);
    h.set ("bypass", 1.0f);
    h.prepare();

    std::vector<float> noise (30000);
    juce::Random random (7);
    for (auto& x : noise)
        x = random.nextFloat() * 2.0f - 1.0f;
    noise[0] = 1.0f;

    const auto out = h.renderMono (noise, 333);
    for (int i = 12000; i < 30000; ++i)
        ASSERT_FLOAT_EQ (out[0][(size_t) i], noise[(size_t) (i - 12000)]) << i;
    EXPECT_EQ (h.processor.telemetry().inputLevel.load(), 0.0f);
    EXPECT_EQ (h.processor.telemetry().outputLevel.load(), 0.0f);
    EXPECT_EQ (h.processor.telemetry().onsetCount.load(), 0);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    h.processor.processBlock (buffer, midi);
    EXPECT_TRUE (ProcessorInspector::heldNotes (h.processor)[60]);
}

TEST (Processor, MidiHeldNotes)
{
    ProcessorHarness h;
    h.prepare();
    auto process = [&] (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer midi;
        int position = 0;
        for (const auto& m : messages)
            midi.addEvent (m, position++);
        juce::AudioBuffer<float> buffer (2, 32);
        buffer.clear();
        h.processor.processBlock (buffer, midi);
    };

    process ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::noteOn (5, 64, (juce::uint8) 90) });
    EXPECT_TRUE (ProcessorInspector::heldNotes (h.processor)[60]);
    EXPECT_TRUE (ProcessorInspector::heldNotes (h.processor)[64]);

    process ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0) }); // velocity 0 releases
    EXPECT_FALSE (ProcessorInspector::heldNotes (h.processor)[60]);
    process ({ juce::MidiMessage::noteOff (5, 64) });
    EXPECT_FALSE (ProcessorInspector::heldNotes (h.processor)[64]);

    for (int controller : { 120, 123 })
    {
        process ({ juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), juce::MidiMessage::noteOn (2, 70, (juce::uint8) 100) });
        process ({ juce::MidiMessage::controllerEvent (9, controller, 0) });
        EXPECT_FALSE (ProcessorInspector::heldNotes (h.processor)[40]) << controller;
        EXPECT_FALSE (ProcessorInspector::heldNotes (h.processor)[70]) << controller;
    }

    process ({ juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100) });
    h.prepare();
    EXPECT_FALSE (ProcessorInspector::heldNotes (h.processor)[50]);
}

// Malformed messages change nothing; SysEx and meta events between notes are skipped.
TEST (Processor, SysExAndMalformedMidiLeaveTheHeldNotesAlone)
{
    ProcessorHarness h;
    h.prepare();
    const auto midi = awkwardMidi();
    ASSERT_EQ (midi.getNumEvents(), 9);
    auto events = midi.begin();
    std::advance (events, 2);
    ASSERT_EQ ((*events).numBytes, 300); // the buffer holds the long dump whole

    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    auto scanned = midi;
    h.processor.processBlock (buffer, scanned);
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (ProcessorInspector::heldNotes (h.processor)[(size_t) note], note == 64 || note == 66) << note;
}

TEST (Processor, NoteBytesOutsideTheMidiRangeAreIgnored)
{
    ProcessorHarness h;
    makeDryOnly (h);
    h.set ("latencyMode", 0.0f);
    h.prepare();

    // Raw events as a host may pass them: data bytes of 128 and more name no note.
    juce::MidiBuffer midi;
    for (int note = 128; note < 256; ++note)
    {
        const juce::uint8 noteOn[] { 0x90, (juce::uint8) note, 100 };
        midi.addEvent (noteOn, 3, 0);
    }
    const juce::uint8 validNoteOn[] { 0x91, 61, 100 };
    midi.addEvent (validNoteOn, 3, 1);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    h.processor.processBlock (buffer, midi);

    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (ProcessorInspector::heldNotes (h.processor)[(size_t) note], note == 61) << note;

    // The processor is intact: the dry path still comes out one look-ahead late, at full level.
    const auto out = h.renderMono (impulseAt (12100, 0, 0.5f));
    EXPECT_EQ (firstNonZero (out[0]), 12000);
    EXPECT_FLOAT_EQ (out[0][12000], 0.5f);
}

// The module counters follow the enable switches alone: a failed roll or a mix of 0 still counts.
TEST (Processor, ModuleOnsetCountersFollowTheEnableSwitches)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "drum kit not installed";

    struct Case
    {
        bool swellOn, shapeOn;
        float probability, swellMix, shapeMix;
    };
    const Case cases[] = {
        { true, true, 0.0f, 0.5f, 1.0f },
        { true, false, 1.0f, 0.0f, 1.0f },
        { false, true, 1.0f, 0.5f, 0.0f },
        { false, false, 1.0f, 0.5f, 1.0f },
    };
    const auto loop = DrumLoop::rockPattern (48000.0, 2.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "swell " << c.swellOn << ", shape " << c.shapeOn << ", probability " << c.probability);
        ProcessorHarness h;
        h.set ("rsEnable", c.swellOn ? 1.0f : 0.0f);
        h.set ("vsEnable", c.shapeOn ? 1.0f : 0.0f);
        h.set ("probability", c.probability);
        h.set ("rsMix", c.swellMix);
        h.set ("vsMix", c.shapeMix);
        h.prepare();
        h.render (loop.channels());
        const int onsets = h.processor.telemetry().onsetCount.load();
        ASSERT_GT (onsets, 3);
        EXPECT_EQ (h.processor.telemetry().swellOnsetCount.load(), c.swellOn ? onsets : 0);
        EXPECT_EQ (h.processor.telemetry().shapeOnsetCount.load(), c.shapeOn ? onsets : 0);
    }
}

TEST (Processor, OutputDoesNotDependOnWhereTheHostsBuffersLie)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "drum kit not installed";

    struct Case
    {
        double rate;
        int block;
        float engine;
    };
    for (const auto& c : { Case { 96000.0, 64, 0.0f }, Case { 44100.0, 1000, 1.0f }, Case { 48000.0, 256, 1.0f } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, blocks of " << c.block << ", engine " << c.engine);
        const auto loop = DrumLoop::rockPattern (c.rate, 3.0).channels();
        std::vector<std::vector<float>> outputs[2];
        for (int offset : { 0, 1 })
        {
            ProcessorHarness h (c.rate, 2, c.block);
            h.set ("rsMode", c.engine);
            h.set ("rsDirection", 2.0f); // risers and tails
            h.set ("latencyMode", 0.0f);
            h.prepare();
            outputs[offset] = offset == 0 ? h.render (loop, c.block) : renderFromHostMemory (h, loop, c.block, offset);
            ASSERT_GT (h.processor.telemetry().swellOnsetCount.load(), 3);
        }
        for (size_t ch = 0; ch < 2; ++ch)
            ASSERT_EQ (outputs[0][ch], outputs[1][ch]) << "channel " << ch;
    }
}

TEST (Processor, RingHasOneChannelPerOutputChannel)
{
    for (int channels : { 1, 2 })
    {
        ProcessorHarness h (48000.0, channels);
        h.prepare();
        EXPECT_EQ (ProcessorInspector::lookahead (h.processor).buffer.getNumChannels(), channels);
    }
}

TEST (Processor, MetersRiseAtOnceAndDecayPerBlock)
{
    ProcessorHarness h (48000.0, 2, 256);
    makeDryOnly (h);
    h.set ("latencyMode", 0.0f);
    h.set ("outputGain", -6.0f);
    h.prepare();

    std::vector<float> signal (256, 0.0f);
    signal[10] = -0.8f;
    h.renderMono (signal);
    EXPECT_FLOAT_EQ (h.processor.telemetry().inputLevel.load(), 0.8f);
    EXPECT_FLOAT_EQ (h.processor.telemetry().outputLevel.load(), 0.0f); // the hit is still in the look-ahead

    h.renderMono (std::vector<float> (256, 0.0f));
    EXPECT_FLOAT_EQ (h.processor.telemetry().inputLevel.load(), 0.8f * 0.96f);
}

TEST (Processor, OutputMeterReadsBeforeTheGain)
{
    ProcessorHarness h (48000.0, 1, 512);
    makeDryOnly (h);
    h.set ("latencyMode", 0.0f);
    h.set ("outputGain", -24.0f);
    h.prepare();
    // The last block is the first one in which the delayed signal comes out.
    const auto out = h.renderMono (std::vector<float> (12100, 0.5f));
    EXPECT_FLOAT_EQ (h.processor.telemetry().outputLevel.load(), 0.5f);
    EXPECT_NEAR (out[0][12050], 0.5f * std::pow (10.0f, -24.0f * 0.05f), 1e-6f);
}

TEST (Processor, OutputGainAtZeroDbLeavesTheSignalUnchanged)
{
    ProcessorHarness h (48000.0, 1, 100);
    makeDryOnly (h);
    h.set ("latencyMode", 0.0f);
    h.prepare();
    std::vector<float> signal (13000);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = std::sin ((float) i * 0.01f) * 0.7f;
    const auto out = h.renderMono (signal);
    for (int i = 12000; i < 13000; ++i)
        ASSERT_EQ (out[0][(size_t) i], signal[(size_t) (i - 12000)]);
}

TEST (Processor, EmptyBlocksAndChannelLessBuffersAreHarmless)
{
    ProcessorHarness h;
    h.prepare();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (2, 0);
    h.processor.processBlock (empty, midi);
    juce::AudioBuffer<float> noChannels (0, 64);
    h.processor.processBlock (noChannels, midi);
    EXPECT_EQ (h.processor.telemetry().onsetCount.load(), 0);
    EXPECT_EQ (ProcessorInspector::lookahead (h.processor).writePos, 64);
}

TEST (Processor, ProcessBlockDoesNotAllocate)
{
    if (! AllocationScope::isAvailable())
        GTEST_SKIP() << "allocations are not countable in this build";

    ProcessorHarness h;
    h.prepare();
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    juce::Random random (3);

    AllocationScope scope;
    for (int block = 0; block < 200; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, (i % 4800 == 0) ? 0.9f : random.nextFloat() * 0.01f);
        h.processor.processBlock (buffer, midi);
    }
    EXPECT_EQ (scope.allocations(), 0);
}

// JUCE 7 keeps a message longer than 8 bytes on the heap, so the MIDI scan reads raw bytes.
TEST (Processor, ProcessBlockDoesNotAllocateForSysExOrMalformedMidi)
{
    if (! AllocationScope::isAvailable())
        GTEST_SKIP() << "allocations are not countable in this build";

    ProcessorHarness h;
    h.prepare();
    juce::AudioBuffer<float> buffer (2, 512);
    auto midi = awkwardMidi();

    AllocationScope scope;
    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        h.processor.processBlock (buffer, midi);
    }
    EXPECT_EQ (scope.allocations(), 0);
    EXPECT_TRUE (ProcessorInspector::heldNotes (h.processor)[66]);
}
