// The chain allocates nothing on the audio thread, whatever the hits, the block lengths or the MIDI.
#include "dsp/AwkwardMidi.h"
#include "engine/EngineHarness.h"
#include "support/AllocationCounter.h"
#include "support/DrumLoop.h"

#include <gtest/gtest.h>

TEST (EngineAllocation, ProcessAllocatesNothingWhileHitsFire)
{
    if (! AllocationScope::isAvailable())
        GTEST_SKIP() << "allocations are not countable in this build";
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "drum kit not installed";

    const auto loop = DrumLoop::rockPattern (48000.0, 3.0);
    for (int block : { 512, 10000 }) // the second is longer than the stack scratch
    {
        EngineHarness h (48000.0, 2, block);
        h.parameters.set<TriggerParameters::mutation> (0.5f);
        h.parameters.set<TriggerParameters::probability> (0.9f);
        h.parameters.set<ShapeParameters::loHz> (200.0f); // band mode too
        h.prepare();
        juce::AudioBuffer<float> buffer (2, block);
        const juce::MidiBuffer midi;

        AllocationScope scope;
        for (int start = 0; start + block <= loop.audio.getNumSamples(); start += block)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, loop.audio, ch, start, block);
            h.process (buffer, midi);
        }
        EXPECT_EQ (scope.allocations(), 0) << "block " << block;
        EXPECT_GT (h.telemetry().onsetCount.load(), 5);
        EXPECT_GT (h.telemetry().shapeVoicesStarted.load(), 3);
    }
}

// A host may send a block longer than it announced; it is rendered in pieces, never on a heap scratch.
TEST (EngineAllocation, BlocksLongerThanPreparedDoNotAllocate)
{
    if (! AllocationScope::isAvailable())
        GTEST_SKIP() << "allocations are not countable in this build";

    EngineHarness h (48000.0, 2, 512);
    h.prepare();
    constexpr int longBlock = 20000;
    juce::AudioBuffer<float> buffer (2, longBlock);
    const juce::MidiBuffer midi;
    juce::Random random (5);

    AllocationScope scope;
    for (int block = 0; block < 6; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < longBlock; ++i)
                buffer.setSample (ch, i, (i % 4800 == 0) ? 0.9f : random.nextFloat() * 0.01f);
        h.process (buffer, midi);
    }
    EXPECT_EQ (scope.allocations(), 0);
    EXPECT_GT (h.telemetry().shapeVoicesStarted.load(), 5) << "the hits were heard";
}

// JUCE 7 keeps a message longer than 8 bytes on the heap, so the MIDI scans (held notes, note-on hits)
// read raw bytes.
TEST (EngineAllocation, SysExOrMalformedMidiAllocatesNothing)
{
    if (! AllocationScope::isAvailable())
        GTEST_SKIP() << "allocations are not countable in this build";

    for (const int source : { TriggerParameters::sourceInput, TriggerParameters::sourceMidi })
    {
        EngineHarness h;
        h.parameters.set<TriggerParameters::source> ((float) source);
        h.prepare();
        juce::AudioBuffer<float> buffer (2, 512);
        auto midi = awkwardMidi();
        midi.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90), 100); // a hit with MIDI notes

        AllocationScope scope;
        for (int block = 0; block < 20; ++block)
        {
            buffer.clear();
            h.process (buffer, midi);
        }
        EXPECT_EQ (scope.allocations(), 0) << "source " << source;
        if (source == TriggerParameters::sourceMidi)
            EXPECT_EQ (h.telemetry().onsetCount.load(), 2) << "a note a block, one hit per 100 ms at most";
    }
}
