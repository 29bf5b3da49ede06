// The engine's record of each block's onsets, which vesk-render's hit report reads, and its running
// counts of hits.
#include "engine/EngineHarness.h"
#include "support/DrumLoop.h"

#include <gtest/gtest.h>

namespace
{
// One detected onset placed in input time, with whether each module fired on it.
struct Recorded
{
    juce::int64 peak; // in the input's samples
    bool swellFired;
    bool shapeFired;
};

/** Renders `signal` in blocks of `block` and collects every block's onsets in input time. */
std::vector<Recorded> renderAndCollect (EngineHarness& h, const std::vector<float>& signal, int block)
{
    std::vector<Recorded> found;
    // Allocated once at the full block size; the setSize below only shrinks it for a final short
    // block without reallocating, and every channel is then overwritten by copyFrom, so stale
    // content never reaches process.
    juce::AudioBuffer<float> buffer (h.numChannels, block);
    for (int start = 0; start < (int) signal.size(); start += block)
    {
        const int n = juce::jmin (block, (int) signal.size() - start);
        buffer.setSize (h.numChannels, n, false, false, true);
        for (int ch = 0; ch < h.numChannels; ++ch)
            buffer.copyFrom (ch, 0, signal.data() + start, n);
        h.process (buffer);
        // blockOnsets holds only the block just processed, so it must be read before the next
        // process call; positions are relative to the block's start and may be negative, and
        // adding `start` turns them into absolute input samples.
        const auto& onsets = h.telemetry().blockOnsets;
        for (int i = 0; i < onsets.count; ++i)
            found.push_back ({ start + onsets.onsets[(size_t) i].position, onsets.onsets[(size_t) i].swellFired,
                               onsets.onsets[(size_t) i].shapeFired });
    }
    return found;
}
} // namespace

TEST (EngineOnsets, EachBlockHoldsItsOnsetsAtTheirPeaksInAnyBlockSize)
{
    // Single-sample clicks: the peak is the click itself. Several are detected a block after they
    // happen (the detector decides at the end of its 256-sample hop), which gives negative positions.
    const std::vector<int> clicks { 1000, 10239, 20480, 33000, 47999 };
    std::vector<float> signal (60000, 0.0f);
    for (int click : clicks)
        signal[(size_t) click] = 0.9f;

    // 10239 is the last sample of a 256-sample hop and 20480 the first of one, so block edges and
    // hop edges fall on both sides of the clicks; a block of 60000 renders the whole signal at
    // once.
    for (int block : { 1, 64, 500, 4096, 60000 })
    {
        EngineHarness h (48000.0, 2, block);
        // Only the Volume Shape is on, so every onset must show shapeFired and none swellFired.
        h.parameters.set<SwellParameters::enable> (0.0f);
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

TEST (EngineOnsets, FiringFollowsEachModulesOwnProbabilityRoll)
{
    // Clicks at 1000, 7000, … up to 379000: 64 of them in 384000 samples, matching the size
    // asserted below.
    std::vector<float> signal (48000 * 8, 0.0f);
    for (size_t click = 1000; click < signal.size(); click += 6000)
        signal[click] = 0.9f;

    EngineHarness h;
    h.parameters.set<TriggerParameters::probability> (0.5f);
    h.prepare();
    // Baselines taken after prepare, so the differences below count only this render's hits.
    const int eventsBefore = h.telemetry().swellEventsBuilt.load();
    const int voicesBefore = h.telemetry().shapeVoicesStarted.load();
    const auto found = renderAndCollect (h, signal, 512);

    ASSERT_EQ (found.size(), 64u);
    int swells = 0, shapes = 0, differing = 0;
    for (const auto& onset : found)
    {
        swells += onset.swellFired ? 1 : 0;
        shapes += onset.shapeFired ? 1 : 0;
        differing += onset.swellFired != onset.shapeFired ? 1 : 0;
    }
    EXPECT_EQ (swells, h.telemetry().swellEventsBuilt.load() - eventsBefore); // one riser per fired hit ("Before")
    EXPECT_EQ (shapes, h.telemetry().shapeVoicesStarted.load() - voicesBefore);
    // At probability 0.5 about half of 64 should fire; the bounds are loose enough that the fixed
    // seed never has to land near 32.
    EXPECT_GT (swells, 10);
    EXPECT_LT (swells, 54);
    EXPECT_GT (differing, 0) << "each module rolls on its own";
}

TEST (EngineOnsets, ABypassedBlockRecordsNothing)
{
    std::vector<float> signal (4096, 0.0f);
    signal[100] = 0.9f;
    EngineHarness h;
    h.prepare();
    // The click at 100 is found while not bypassed; the same signal bypassed then yields nothing,
    // and the record is emptied rather than left holding the earlier block's onset.
    ASSERT_EQ (renderAndCollect (h, signal, 4096).size(), 1u);
    h.bypassed = true;
    EXPECT_TRUE (renderAndCollect (h, signal, 4096).empty());
    EXPECT_EQ (h.telemetry().blockOnsets.count, 0);
}

// The module counters follow the enable switches alone: a failed roll or a mix of 0 still counts.
TEST (EngineOnsets, ModuleOnsetCountersFollowTheEnableSwitches)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "drum kit not installed";

    struct Case
    {
        bool swellOn, shapeOn;
        float probability, swellMix, shapeMix;
    };
    // Probability 0 fails every roll and a mix of 0 silences a module, yet both still count; only
    // the enable switches may zero a counter.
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
        EngineHarness h;
        h.parameters.set<SwellParameters::enable> (c.swellOn ? 1.0f : 0.0f);
        h.parameters.set<ShapeParameters::enable> (c.shapeOn ? 1.0f : 0.0f);
        h.parameters.set<TriggerParameters::probability> (c.probability);
        h.parameters.set<SwellParameters::mix> (c.swellMix);
        h.parameters.set<ShapeParameters::mix> (c.shapeMix);
        h.prepare();
        h.render (loop.channels());
        // onsetCount counts every detected onset whatever the enables, so it is the reference for
        // the per-module counters.
        const int onsets = h.telemetry().onsetCount.load();
        ASSERT_GT (onsets, 3);
        EXPECT_EQ (h.telemetry().swellOnsetCount.load(), c.swellOn ? onsets : 0);
        EXPECT_EQ (h.telemetry().shapeOnsetCount.load(), c.shapeOn ? onsets : 0);
    }
}
