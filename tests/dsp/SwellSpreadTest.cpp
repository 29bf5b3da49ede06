// A swell's rendering is spread over the blocks before it plays. These tests drive two modules side
// by side through the same hits and blocks: one renders each event whole when its hit is built, the
// other leaves the work to the blocks that follow. Their outputs must agree to the bit.
#include "SwellFixture.h"

#include "support/AllocationCounter.h"
#include "support/DrumLoop.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The look-ahead for most hits here. Each play call below covers this many samples plus 70000
// more, so pending events have time to finish.
constexpr int highLatency = 72000; // "High (1.5 s)" at 48 kHz
// 0.6 s at 48 kHz, by the same reckoning as highLatency. It is one of the three latencies the
// block-size test cycles through.
constexpr int mediumLatency = 28800;

// Compares stored bit patterns instead of values, so 0.0f and -0.0f count as different and two
// NaNs with the same bits count as equal. Matching output must be identical, not merely close.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

/** Two modules fed the same hits and blocks; `spread` renders over the blocks, `whole` at the hit. */
class SpreadAgainstWhole : public SwellFixture
{
protected:
    // Fills the ring with noise first, so hits have material to render, then prepares both modules
    // in stereo at the fixture's rate.
    void SetUp() override
    {
        SwellFixture::SetUp();
        fillRingWithNoise();
        prepareBoth (rate, 2);
    }

    void prepareBoth (double sampleRate, int channels)
    {
        // Both modules get the same prepare and the same seed 42, so their random draws start from
        // one state. The settings are applied again afterwards.
        for (auto* module : { &spread, &whole })
        {
            module->prepare (sampleRate, channels);
            module->setSeed (42);
        }
        // Recorded only; play always builds two-channel buffers whatever this holds.
        numChannels = channels;
        applyBoth();
    }

    void applyBoth()
    {
        spread.updateSettings (settings, heldNotes);
        whole.updateSettings (settings, heldNotes);
    }

    // Gives both modules the same hit. In spread, startEvents leaves rendering to later blocks,
    // while buildEvents in whole renders at once. blockLength is not passed on to either module.
    void hit (bool riser, bool tail, int offset, int latency, int blockLength, float lengthScale = 1.0f, float depth = 0.8f)
    {
        spread.startEvents (riser, tail, offset, latency, ring, lengthScale, depth);
        whole.buildEvents (riser, tail, offset, latency, ring, lengthScale, depth);
        // Every random number for a hit must be drawn at the hit in both modules. If spread drew
        // any later, the states would differ here and every later event would diverge.
        ASSERT_EQ (spread.randomState(), whole.randomState()) << "later draws must not move";
    }

    /** Mixes `count` blocks of `blockLength` into noise in both modules and compares them bit for bit. */
    void play (int count, int blockLength)
    {
        // Both buffers are stereo regardless of numChannels.
        juce::AudioBuffer<float> a (2, blockLength), b (2, blockLength);
        for (int n = 0; n < count; ++n)
        {
            // Fresh dry noise in [-0.25, 0.25) each block, from a generator the modules never
            // touch, so mixing is checked against a signal that is not silent.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockLength; ++i)
                    a.setSample (ch, i, 0.25f * (2.0f * dry.nextFloat() - 1.0f));
            // b becomes an exact copy of a, reusing its storage, so both modules mix into
            // identical input.
            b.makeCopyOf (a, true);
            spread.mixEvents (a, blockLength);
            whole.mixEvents (b, blockLength);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockLength; ++i)
                    if (! sameBits (a.getSample (ch, i), b.getSample (ch, i)))
                    {
                        // Reports only the first differing sample and returns, leaving
                        // blocksPlayed at the failing block.
                        ADD_FAILURE() << "block " << blocksPlayed << " (" << blockLength << " samples), channel " << ch << ", sample " << i
                                      << ": " << a.getSample (ch, i) << " instead of " << b.getSample (ch, i);
                        return;
                    }
            // Counts blocks across all play calls, so a failure names its block since the fixture
            // started.
            ++blocksPlayed;
        }
    }

    /** Slots of `spread` whose event still has rendering to do. */
    int unfinishedSlots() const
    {
        // A slot is unfinished when it holds an event whose ready count is below its length. Idle
        // slots and fully rendered events are not counted, and only spread is inspected.
        int count = 0;
        for (int slot = 0; slot < ReverseSwell::maxEvents; ++slot)
            if (! spread.event (slot).isIdle() && spread.event (slot).ready < spread.event (slot).length)
                ++count;
        return count;
    }

    bool spreadIsComplete() const { return unfinishedSlots() == 0; }

    // spread is the module under test and whole the reference; each call below goes to both in the
    // same order.
    ReverseSwell spread, whole;
    int numChannels = 2;
    // Seed 3 keeps the dry input repeatable and apart from the modules' own draws.
    juce::Random dry { 3 };
    int blocksPlayed = 0;
};

// One row of the sound table: engine settings for the hit, plus the channel count and block length
// used to play it.
struct SoundCase
{
    float mode, direction, pitch, colour, loHz, hiHz, harmony;
    int channels, blockLength;
};
} // namespace

TEST_F (SpreadAgainstWhole, EveryEngineDirectionAndFilterSoundsTheSame)
{
    // The rows combine both engines, each direction, sweeps up and down, band and colour filters,
    // mono and stereo, and blocks from 64 to 16384 samples.
    const SoundCase cases[] = {
        // mode, direction, pitch, colour, lo, hi, harmony, channels, block
        { 0, 0, 0, 0, 20, 20000, 0, 2, 64 },        { 0, 1, 0, 0, 20, 20000, 0, 2, 64 },
        { 0, 2, 0, 0.5f, 150, 8000, 0, 2, 512 },    { 0, 2, 12, 0, 20, 20000, 0, 2, 64 },
        { 0, 2, -7, 0.7f, 20, 20000, 0, 1, 4096 },  { 0, 0, 24, 0.3f, 300, 20000, 0, 2, 512 },
        { 0, 1, -24, 0, 20, 3000, 0, 2, 64 },       { 1, 0, 0, 0, 20, 20000, 0, 2, 64 },
        { 1, 1, 0, 0.5f, 20, 20000, 4, 2, 512 },    { 1, 2, 24, 0.5f, 20, 20000, 7, 2, 64 },
        { 1, 2, -12, 0, 100, 6000, 2, 1, 4096 },    { 1, 2, 7, 0.9f, 20, 20000, 5, 2, 16384 },
        { 1, 0, 0, 0, 20, 20000, 7, 1, 64 },        { 0, 2, 5, 0.2f, 40, 18000, 0, 2, 16384 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "mode " << c.mode << " direction " << c.direction << " pitch " << c.pitch << " colour "
                                           << c.colour << " band " << c.loHz << "-" << c.hiHz << " channels " << c.channels << " block "
                                           << c.blockLength);
        settings.set<SwellParameters::mode> (c.mode);
        settings.set<SwellParameters::direction> (c.direction);
        settings.set<SwellParameters::pitch> (c.pitch);
        settings.set<SwellParameters::colour> (c.colour);
        settings.set<SwellParameters::loHz> (c.loHz);
        settings.set<SwellParameters::hiHz> (c.hiHz);
        settings.set<SwellParameters::harmony> (c.harmony);
        // Re-prepares both modules for each row, so the row's channel count takes effect before
        // its hits.
        prepareBoth (rate, c.channels);

        // Direction 0 gives only a riser, 1 only a tail, and 2 both.
        const bool riser = c.direction != 1.0f, tail = c.direction != 0.0f;
        // Each row is hit twice, first at lowLatency and then at highLatency, each hit played out
        // before the next.
        for (const int latency : { lowLatency, highLatency })
        {
            hit (riser, tail, 100, latency, c.blockLength);
            // Checked right after startEvents, before any block is mixed. Blocks of 1000 samples
            // or more make no expectation here.
            if (c.blockLength < 1000)
                EXPECT_FALSE (spreadIsComplete()) << "the hit's block should leave work for later blocks";
            // Plays blocks covering the latency plus 70000 samples, and two more. At highLatency
            // with 64-sample blocks that is 142000 / 64 + 2 = 2220 blocks.
            play ((latency + 70000) / c.blockLength + 2, c.blockLength);
            EXPECT_TRUE (spreadIsComplete());
        }
    }
}

TEST_F (SpreadAgainstWhole, FastHitsStealSlotsWhoseWorkIsUnfinished)
{
    settings.set<SwellParameters::direction> (2.0f);
    settings.set<SwellParameters::pitch> (12.0f);
    settings.set<SwellParameters::colour> (0.4f);
    for (const float mode : { 0.0f, 1.0f })
    {
        settings.set<SwellParameters::mode> (mode);
        prepareBoth (rate, 2);
        int mostUnfinished = 0;
        // Fourteen hits, one per block, each making a riser and a tail that wait behind
        // highLatency, so slots fill while their rendering is still pending.
        for (int n = 0; n < 14; ++n)
        {
            // Offsets step by 37 modulo 512 (n = 13 gives 481) and the length scale rises from 0.6
            // to 0.99, so no two hits match.
            hit (true, true, 37 * n % 512, highLatency, block, 0.6f + 0.03f * (float) n);
            mostUnfinished = std::max (mostUnfinished, unfinishedSlots());
            play (1, block);
        }
        // At some point every slot must hold unfinished work at once, so later hits land on slots
        // whose rendering is incomplete.
        EXPECT_EQ (mostUnfinished, ReverseSwell::maxEvents) << "mode " << mode;
        // Plays the rest out; the bit comparison in play covers the events that took over busy
        // slots.
        play ((highLatency + 70000) / block, block);
        EXPECT_TRUE (spreadIsComplete());
    }
}

TEST_F (SpreadAgainstWhole, PendingEventsKeepTheirHitsSettingsAndEnvelope)
{
    settings.set<SwellParameters::direction> (2.0f);
    settings.set<SwellParameters::harmony> (5.0f);
    settings.set<SwellParameters::pitch> (7.0f);
    settings.set<SwellParameters::loHz> (200.0f);
    settings.set<SwellParameters::colour> (0.3f);
    for (const float mode : { 0.0f, 1.0f })
    {
        settings.set<SwellParameters::mode> (mode);
        prepareBoth (rate, 2);
        hit (true, true, 200, highLatency, block);
        play (3, block);

        // A curve pushed (or a preset applied) and every setting moved while the events are pending.
        CurveTableHandover::Published falling;
        for (size_t i = 0; i < falling.table.size(); ++i)
            falling.table[i] = 1.0f - (float) i / 1023.0f;
        for (auto* module : { &spread, &whole })
            module->applyPublishedTable (falling);
        // Every setting moves at once, and 1 - mode swaps the engine between 0 and 1. The
        // comparison requires spread's pending events to sound exactly as whole's already-rendered
        // ones.
        auto moved = settings;
        moved.set<SwellParameters::mode> (1.0f - mode);
        moved.set<SwellParameters::pitch> (-20.0f);
        moved.set<SwellParameters::harmony> (7.0f);
        moved.set<SwellParameters::loHz> (20.0f);
        moved.set<SwellParameters::colour> (0.9f);
        moved.set<SwellParameters::reverb> (1.0f);
        moved.set<SwellParameters::length> (200.0f);
        spread.updateSettings (moved, heldNotes);
        whole.updateSettings (moved, heldNotes);
        play ((highLatency + 70000) / block, block);
    }
}

TEST_F (SpreadAgainstWhole, PendingEventsCountDownWhileTheModuleIsSilencedAndAreCompleteWhenItResumes)
{
    settings.set<SwellParameters::direction> (2.0f);
    settings.set<SwellParameters::mode> (1.0f);
    settings.set<SwellParameters::pitch> (12.0f);
    // The module is silenced two ways: disabled outright, or enabled with mix at 0.
    for (const bool disable : { true, false })
    {
        prepareBoth (rate, 2);
        hit (true, true, 0, highLatency, block);
        play (2, block);

        auto silenced = settings;
        if (disable)
            silenced.set<SwellParameters::enable> (0.0f);
        else
            silenced.set<SwellParameters::mix> (0.0f);
        spread.updateSettings (silenced, heldNotes);
        whole.updateSettings (silenced, heldNotes);
        play (20, block); // the riser's first sample passes while nothing is mixed
        // After 22 blocks, spread still has the tail's rendering pending even though nothing is
        // mixed.
        EXPECT_FALSE (spreadIsComplete()) << "the tail's work goes on";
        // The comparison still runs through 200 silent blocks, so silent output must match bit for
        // bit too.
        play (200, block);

        // Restores the original settings in both and plays long enough for every pending event to
        // finish.
        applyBoth();
        play ((highLatency + 70000) / block, block);
        EXPECT_TRUE (spreadIsComplete());
    }
}

TEST_F (SpreadAgainstWhole, ResetAndPrepareDropPendingWork)
{
    settings.set<SwellParameters::direction> (2.0f);
    settings.set<SwellParameters::mode> (1.0f);
    hit (true, true, 10, highLatency, block);
    play (5, block);
    // After reset, spread must have nothing pending, and the ten blocks after must match.
    spread.reset();
    whole.reset();
    EXPECT_TRUE (spreadIsComplete());
    play (10, block);

    hit (true, true, 10, highLatency, block);
    play (5, block);
    // Re-sizes the ring for 96 kHz, where 1.5 s is 144000 samples plus 8192 more, and refills it
    // with new noise.
    ring.prepare (2, DspMath::nearest (1.5 * 96000.0) + 8192);
    fillRingWithNoise (0.3f, 12345);
    // The new prepare must drop the events still pending from the previous hit.
    prepareBoth (96000.0, 2);
    EXPECT_TRUE (spreadIsComplete());
    // A hit at 144000 samples of latency, followed by blocks covering twice that many samples.
    hit (true, true, 10, 144000, block);
    play (144000 * 2 / block, block);
}

TEST_F (SpreadAgainstWhole, AnyBlockSizeAndALatencyChangeWhileEventsArePending)
{
    settings.set<SwellParameters::direction> (2.0f);
    settings.set<SwellParameters::pitch> (-5.0f);
    settings.set<SwellParameters::colour> (0.5f);
    // Seed 11 makes the block sizes, offsets and length scales repeat from run to run.
    juce::Random sizes (11);
    for (const float mode : { 0.0f, 1.0f })
    {
        settings.set<SwellParameters::mode> (mode);
        prepareBoth (rate, 2);
        int latency = highLatency;
        for (int step = 0; step < 60; ++step)
        {
            // Every seventh step uses a block of 1 to 16384 samples; the other steps use 1 to 200.
            const int blockLength = step % 7 == 0 ? 1 + sizes.nextInt (16384) : 1 + sizes.nextInt (200);
            // Hits come on steps 0, 9, 18, 27, 36, 45 and 54. Each is at a random offset inside
            // its block with a length scale from 0.5 to 1.5.
            if (step % 9 == 0)
            {
                // The look-ahead changes between hits; pending events keep their own timing.
                latency = latency == highLatency ? lowLatency : latency == lowLatency ? mediumLatency : highLatency;
                hit (true, true, sizes.nextInt (blockLength), latency, blockLength, 0.5f + sizes.nextFloat());
            }
            // One block on every seventh step, forty blocks on the others.
            play (step % 7 == 0 ? 1 : 40, blockLength);
        }
        // A one-sample block, the smallest size, before the final flush.
        play (1, 1);
        // Thirteen blocks of 16384 samples, 212992 in all, to finish every pending event.
        play (200000 / 16384 + 1, 16384);
        EXPECT_TRUE (spreadIsComplete());
    }
}

TEST_F (SpreadAgainstWhole, ARiserAsLongAsTheLookAheadIsReadyInItsHitsBlockAndItsTailSpreads)
{
    settings.set<SwellParameters::direction> (2.0f);
    settings.set<SwellParameters::mode> (1.0f);
    applyBoth();
    hit (true, true, 0, lowLatency, block);
    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    // Only the hit's block is mixed, into silence, and spread is inspected directly without
    // comparing to whole.
    spread.mixEvents (buffer, block);
    // Slot 0 is taken as the riser and slot 1 as the tail.
    const auto& riser = spread.event (0);
    const auto& tail = spread.event (1);
    EXPECT_EQ (riser.startDelay, 0);
    EXPECT_GE (riser.ready, block) << "its first samples played in the hit's block";
    EXPECT_LT (tail.ready, tail.length);
}

TEST_F (SpreadAgainstWhole, SpreadRenderingAllocatesNothing)
{
    // Skipped where the build cannot count allocations.
    if (! AllocationScope::isAvailable())
        GTEST_SKIP() << "allocations are not countable in this build";

    settings.set<SwellParameters::direction> (2.0f);
    settings.set<SwellParameters::pitch> (12.0f);
    settings.set<SwellParameters::colour> (0.6f);
    settings.set<SwellParameters::loHz> (100.0f);
    settings.set<SwellParameters::harmony> (7.0f);
    juce::AudioBuffer<float> buffer (2, 64);
    for (const float mode : { 0.0f, 1.0f })
    {
        settings.set<SwellParameters::mode> (mode);
        // Only spread is used here.
        spread.updateSettings (settings, heldNotes);
        // Counts allocations while the scope lives, covering the five hits and every mixed block.
        AllocationScope scope;
        for (int n = 0; n < 5; ++n)
            spread.startEvents (true, true, 5 * n, highLatency, ring, 1.0f, 1.0f);
        // (72000 + 70000) / 64 = 2218 blocks of 64 samples.
        for (int b = 0; b < (highLatency + 70000) / 64; ++b)
        {
            buffer.clear();
            spread.mixEvents (buffer, 64);
        }
        EXPECT_EQ (scope.allocations(), 0) << "mode " << mode;
        EXPECT_TRUE (spreadIsComplete());
    }
}

namespace
{
/** A swell and its ring driven the processor's way through a drum loop (settings, the hits of the
    block, the block through the ring, the events mixed in), with what a host does along the way:
    a bypass, a drawn envelope, a latency change, a preset, a release and a new prepare, each while
    events made of the loop are pending (blocks average 100 samples; the first 1.5 s make silent
    swells, having nothing a look-ahead before them).
    `completeEachBlock` finishes every event's rendering at the end of every block, as if each were
    rendered whole at its hit. */
std::vector<std::vector<float>> renderWithHostEvents (bool completeEachBlock)
{
    constexpr double rate = 48000.0;
    const auto loop = DrumLoop::rockPattern (rate, 12.0, 140.0);
    const int length = loop.audio.getNumSamples();

    ReverseSwell swell;
    // A fixed seed gives both calls the same random draws.
    swell.setSeed (2);
    LookaheadBuffer ring;
    // Used for the first prepare and again after the release. The ring is sized for highLatency,
    // the longest latency used.
    const auto prepare = [&]
    {
        ring.prepare (2, LookaheadBuffer::lengthFor (highLatency));
        swell.prepare (rate, 2);
    };
    prepare();

    ParameterSnapshot settings;
    settings.set<SwellParameters::mix> (1.0f);
    settings.set<SwellParameters::mode> (1.0f);
    settings.set<SwellParameters::direction> (2.0f);
    settings.set<SwellParameters::length> (1400.0f);
    settings.set<SwellParameters::harmony> (7.0f);
    settings.set<SwellParameters::pitch> (24.0f);
    settings.set<SwellParameters::colour> (0.5f);
    int latency = highLatency;
    bool bypassed = false;

    std::vector<std::vector<float>> out (2, std::vector<float> ((size_t) length));
    juce::AudioBuffer<float> buffer;
    int start = 0;
    // b schedules the host events below. At an average of 100 samples per block, block 1500 falls
    // near sample 150000, 3.125 s at 48 kHz.
    for (int b = 0; start < length; ++b)
    {
        // Blocks 1500 to 1539 are bypassed.
        if (b == 1500)
            bypassed = true;
        if (b == 1540)
            bypassed = false;
        if (b == 2000)
            swell.applyPublishedTable ({}); // a drawn envelope: silence
        if (b == 2400)
            latency = SwellFixture::lowLatency;
        if (b == 3000)
        {
            // A preset: another template, reverb and mix, and its own drawn envelope.
            settings.set<SwellParameters::templateChoice> (2.0f);
            settings.set<SwellParameters::reverb> (0.95f);
            settings.set<SwellParameters::mix> (0.9f);
            CurveTableHandover::Published drawn;
            renderCurvePoints ({ { 0.0f, 0.0f }, { 0.3f, 0.04f }, { 0.7f, 0.4f }, { 1.0f, 1.0f } }, drawn.table);
            drawn.templateIndex = 2;
            swell.applyPublishedTable (drawn);
        }
        if (b == 3600) // released
        {
            // Ring and swell are both reset, dropping everything pending, and prepared again sixty
            // blocks later.
            ring.reset();
            swell.reset();
        }
        if (b == 3660)
            prepare();
        if (b == 4200)
            latency = mediumLatency;

        // Every fifth block is 256 samples and the others 61, averaging (256 + 4 × 61) / 5 = 100.
        // The last block is cut to what remains of the loop.
        const int n = std::min (b % 5 == 0 ? 256 : 61, length - start);
        // Resizes without keeping content, reusing the existing storage where it can.
        buffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, loop.audio, ch, start, n);
        // While bypassed, no settings, hits or mixing reach the swell, but the ring still takes
        // every block.
        if (! bypassed)
        {
            swell.updateSettings (settings, HeldNotes {});
            // Hits whose position falls in this block trigger at their offset within it. Hats are
            // skipped, and kicks pass 1.0 where the other drums pass 0.7.
            for (const auto& hit : loop.hits)
                if (hit.drum != DrumLoop::Drum::hat && hit.position >= start && hit.position < start + n)
                    swell.trigger (hit.position - start, latency, ring, { 0, hit.drum == DrumLoop::Drum::kick ? 1.0f : 0.7f, 0.8f, 0.5f });
        }
        ring.swapBlock (buffer, 2, n, latency);
        if (! bypassed)
            swell.mixEvents (buffer, n);
        // In the reference run every event's rendering is completed at the end of its block; the
        // spread run must still match it bit for bit.
        if (completeEachBlock)
            swell.finishPendingWork();
        for (int ch = 0; ch < 2; ++ch)
            std::copy (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n, out[(size_t) ch].begin() + start);
        start += n;
    }
    // More than 20 events must be built, so the run really exercises pending work.
    EXPECT_GT (swell.eventsBuilt(), 20);
    return out;
}
} // namespace

TEST (SpreadSwellThroughHostEvents, BypassResetPrepareLatencyAndPresetChangesKeepEveryBit)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "drum samples missing";
    const auto spread = renderWithHostEvents (false);
    const auto whole = renderWithHostEvents (true);
    // The first differing sample in either channel stops the test.
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < spread[ch].size(); ++i)
            ASSERT_TRUE (sameBits (spread[ch][i], whole[ch][i])) << "channel " << ch << ", sample " << i;
}
