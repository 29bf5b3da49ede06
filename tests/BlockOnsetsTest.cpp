// The processor's record of each block's onsets, which vesk-render's hit report reads.
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
// One detected onset, as the processor recorded it.
struct Recorded
{
    juce::int64 peak; // in the input's samples
    bool swellFired;
    bool shapeFired;
};

/** Renders `signal` in blocks of `block` and collects every block's onsets in input time. */
std::vector<Recorded> renderAndCollect (ProcessorHarness& h, const std::vector<float>& signal, int block)
{
    std::vector<Recorded> found;
    juce::AudioBuffer<float> buffer (h.numChannels, block);
    juce::MidiBuffer midi;
    for (int start = 0; start < (int) signal.size(); start += block)
    {
        // The last block may be shorter: 60000 samples in blocks of 4096 end with 60000 − 14 ×
        // 4096 = 2656.
        const int n = juce::jmin (block, (int) signal.size() - start);
        // Shrinking with avoidReallocating set keeps the storage that was first allocated.
        buffer.setSize (h.numChannels, n, false, false, true);
        for (int ch = 0; ch < h.numChannels; ++ch)
            buffer.copyFrom (ch, 0, signal.data() + start, n);
        h.processor.processBlock (buffer, midi);
        // The record describes only the block just processed, so it is read after each call.
        // Adding `start` turns its block-relative positions, which may be negative, into input
        // time.
        const auto& onsets = h.processor.telemetry().blockOnsets;
        for (int i = 0; i < onsets.count; ++i)
            found.push_back ({ start + onsets.onsets[(size_t) i].position, onsets.onsets[(size_t) i].swellFired,
                               onsets.onsets[(size_t) i].shapeFired });
    }
    return found;
}
} // namespace

TEST (BlockOnsets, EachBlockHoldsItsOnsetsAtTheirPeaksInAnyBlockSize)
{
    // Single-sample clicks: the peak is the click itself. Several are detected a block after they
    // happen (the detector decides at the end of its 256-sample hop), which gives negative positions.
    const std::vector<int> clicks { 1000, 10239, 20480, 33000, 47999 };
    std::vector<float> signal (60000, 0.0f);
    // 10239 is the last sample of the 40th 256-sample hop and 20480 the first of the 81st, so the
    // clicks fall on both sides of hop edges.
    for (int click : clicks)
        signal[(size_t) click] = 0.9f;

    // Covers the extremes: one sample per block, and the whole signal in a single block.
    for (int block : { 1, 64, 500, 4096, 60000 })
    {
        ProcessorHarness h (48000.0, 2, block);
        // With the swell module off, each onset should record a shape but no swell.
        h.set ("rsEnable", 0.0f);
        h.prepare();
        const auto found = renderAndCollect (h, signal, block);
        ASSERT_EQ (found.size(), clicks.size()) << "blocks of " << block;
        for (size_t n = 0; n < clicks.size(); ++n)
        {
            EXPECT_EQ (found[n].peak, clicks[n]) << "blocks of " << block;
            EXPECT_FALSE (found[n].swellFired);
            EXPECT_TRUE (found[n].shapeFired);
        }
    }
}

TEST (BlockOnsets, FiringFollowsEachModulesOwnProbabilityRoll)
{
    std::vector<float> signal (48000 * 8, 0.0f);
    // Clicks from 1000 to 379000, every 6000 samples: 64 in 384000 samples.
    for (size_t click = 1000; click < signal.size(); click += 6000)
        signal[click] = 0.9f;

    ProcessorHarness h;
    h.set ("probability", 0.5f);
    h.prepare();
    // The counters add up over the processor's life, so only the increase during this render is
    // compared.
    const int eventsBefore = h.processor.telemetry().swellEventsBuilt.load();
    const int voicesBefore = h.processor.telemetry().shapeVoicesStarted.load();
    const auto found = renderAndCollect (h, signal, 512);

    ASSERT_EQ (found.size(), 64u);
    int swells = 0, shapes = 0, differing = 0;
    for (const auto& onset : found)
    {
        swells += onset.swellFired ? 1 : 0;
        shapes += onset.shapeFired ? 1 : 0;
        differing += onset.swellFired != onset.shapeFired ? 1 : 0;
    }
    EXPECT_EQ (swells, h.processor.telemetry().swellEventsBuilt.load() - eventsBefore); // one riser per fired hit ("Before")
    EXPECT_EQ (shapes, h.processor.telemetry().shapeVoicesStarted.load() - voicesBefore);
    // Wide bounds around the expected 32 fired hits out of 64 at probability 0.5.
    EXPECT_GT (swells, 10);
    EXPECT_LT (swells, 54);
    EXPECT_GT (differing, 0) << "each module rolls on its own";
}

TEST (BlockOnsets, ABypassedBlockRecordsNothing)
{
    std::vector<float> signal (4096, 0.0f);
    signal[100] = 0.9f;
    ProcessorHarness h;
    h.prepare();
    ASSERT_EQ (renderAndCollect (h, signal, 4096).size(), 1u);
    // The same harness continues without preparing again. The render must not only leave out the
    // bypassed click; it must also clear the record of the previous, unbypassed block.
    h.set ("bypass", 1.0f);
    EXPECT_TRUE (renderAndCollect (h, signal, 4096).empty());
    EXPECT_EQ (h.processor.telemetry().blockOnsets.count, 0);
}
