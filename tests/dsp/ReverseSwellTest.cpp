#include "SwellFixture.h"

#include "dsp/SchroederReverb.h"
#include "support/AllocationCounter.h"
#include "support/DrumLoop.h"

#include <gtest/gtest.h>

namespace
{
constexpr int tailLength = 67200;  // 1400 ms at 48 kHz
constexpr int riserLength = 12000; // capped by the 250 ms look-ahead
constexpr int segmentLength = 2880; // 60 ms at 48 kHz

/** The Reverb engine's output for a segment, rendered by a reverb of its own: the segment backwards,
    then silence. */
std::vector<float> reverseReverb (const std::vector<float>& segment, int channel, int length, float feedback)
{
    SchroederReverb reverb;
    reverb.prepare (48000.0, 2);
    reverb.setFeedback (feedback);
    reverb.setDamping (0.215f);
    std::vector<float> out ((size_t) length);
    const int n = (int) segment.size();
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = reverb.processSample (channel, i < n ? segment[(size_t) (n - 1 - i)] : 0.0f);
    return out;
}

int firstNonZero (const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            return (int) i;
    return -1;
}

int lastNonZero (const std::vector<float>& x)
{
    for (size_t i = x.size(); i-- > 0;)
        if (x[i] != 0.0f)
            return (int) i;
    return -1;
}

const OnsetRecord fullHit { 0, 1.0f, 1.0f, 0.5f };
} // namespace

using ReverseSwellEvents = SwellFixture;

TEST_F (ReverseSwellEvents, DirectionPlacesRisersBeforeAndTailsOnTheHit)
{
    // Low latency at 48 kHz, "rsLength" 1400 ms, dynamics 0; the hit is 100 samples into the block,
    // so it reaches the delayed output at 100 + 12000.
    struct Expected
    {
        int length, startDelay;
    };
    struct Case
    {
        int direction;
        std::vector<Expected> slots; // in slot order
    };
    const int hit = 100 + lowLatency;
    const Case cases[] = {
        { 0, { { riserLength, hit - riserLength } } },
        { 1, { { tailLength, hit } } },
        { 2, { { riserLength, hit - riserLength }, { tailLength, hit } } }, // riser first
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.direction);
        prepareAt (rate, 2);
        fillRingWithNoise();
        settings.set<SwellParameters::direction> ((float) c.direction);
        settings.set<SwellParameters::mix> (0.5f);
        settings.set<SwellParameters::mode> (1.0f); // Spectral: non-silent from its second sample on
        apply();
        swell->trigger (100, lowLatency, ring, fullHit);
        EXPECT_EQ (swell->eventsBuilt(), (int) c.slots.size());

        std::vector<std::vector<float>> rendered;
        for (size_t slot = 0; slot < c.slots.size(); ++slot)
        {
            EXPECT_EQ (swell->event ((int) slot).length, c.slots[slot].length);
            EXPECT_EQ (swell->event ((int) slot).startDelay, c.slots[slot].startDelay);
            EXPECT_FALSE (swell->event ((int) slot).active);
            rendered.push_back (eventSamples ((int) slot, 0));
        }
        EXPECT_TRUE (swell->event ((int) c.slots.size()).isIdle());

        // Every event sample lands at its start delay plus its index, times the mix.
        const auto out = playOut (hit + tailLength + 1000);
        std::vector<float> expected (out[0].size(), 0.0f);
        for (size_t slot = 0; slot < c.slots.size(); ++slot)
            for (int j = 0; j < c.slots[slot].length; ++j)
                expected[(size_t) (c.slots[slot].startDelay + j)] += rendered[slot][(size_t) j] * 0.5f;
        EXPECT_EQ (out[0], expected);

        for (const auto& slot : c.slots)
        {
            const bool isRiser = slot.length == riserLength;
            if (isRiser)
                EXPECT_EQ (slot.startDelay + slot.length - 1, hit - 1) << "a riser's last sample plays just before the hit";
            else
                EXPECT_EQ (slot.startDelay, hit) << "a tail's first sample plays on the hit";
        }
        for (int slot = 0; slot < ReverseSwell::maxEvents; ++slot)
            EXPECT_TRUE (swell->event (slot).isIdle()) << "slot " << slot << " should be done";
    }
}

TEST_F (ReverseSwellEvents, LengthFollowsTheSettingAndItsCaps)
{
    struct Case
    {
        const char* what;
        float lengthMs, lengthScale;
        bool after;
        int latency, expected;
        int offset = 100;
    };
    const Case cases[] = {
        { "tail at the set length", 500.0f, 1.0f, true, lowLatency, 24000 },
        { "dull hit stretches", 500.0f, 1.4f, true, lowLatency, 33600 },
        { "tail clamps to 1400 ms", 5000.0f, 1.0f, true, lowLatency, tailLength },
        { "tail capped at 2 s", 1400.0f, 1.6f, true, lowLatency, 96000 },
        { "length below 100 ms clamps", 10.0f, 1.0f, true, lowLatency, 4800 },
        { "zero scale gives one sample", 500.0f, 0.0f, true, lowLatency, 1 },
        { "riser within the look-ahead", 200.0f, 1.0f, false, lowLatency, 9600 },
        { "riser capped by the look-ahead", 500.0f, 1.0f, false, lowLatency, riserLength },
        { "riser with zero latency", 500.0f, 1.0f, false, 0, 1 },
        { "riser held to the time left after a peak gone by", 500.0f, 1.0f, false, lowLatency, riserLength - 300, -300 },
        { "tail unaffected by a peak gone by", 500.0f, 1.0f, true, lowLatency, 24000, -300 },
    };
    for (const auto& c : cases)
    {
        settings.set<SwellParameters::length> (c.lengthMs);
        apply();
        swell->reset();
        build (c.after, c.offset, c.latency, c.lengthScale);
        EXPECT_EQ (swell->event (0).length, c.expected) << c.what;
    }
}

TEST_F (ReverseSwellEvents, SegmentIsTheSixtyMillisecondsEndingBeforeTheHitsReach)
{
    // Played back with pitch 0 through a flat envelope, the Reverb engine's riser is exactly the reverb
    // of the segment read backwards and its tail the same reverb read forwards.
    struct Case
    {
        int latency, offset;
        int gap; // samples between the segment's newest sample and the newest in the ring
    };
    const Case cases[] = {
        { lowLatency, 100, 11900 }, // the segment ends a look-ahead before the peak: the hit is never part of it
        { lowLatency, -700, 12700 }, // a peak already in the ring, as when the detector confirms it
        { 100, 300, 0 },            // a peak further ahead than the look-ahead: the segment ends at the newest audio
        { 72000, -511, 72511 },     // the longest look-ahead
    };
    fillRingWithNoise();
    flattenEnvelope();
    settings.set<SwellParameters::reverb> (0.0f); // comb feedback 0.85
    apply();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.latency);
        for (const bool after : { false, true })
        {
            swell->reset();
            build (after, c.offset, c.latency);
            const int length = swell->event (0).length;
            const int count = std::min (segmentLength, length); // never more source than event
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto reference = reverseReverb (history (ch, c.gap + count, count), ch, length, 0.85f);
                const auto event = eventSamples (0, ch);
                for (int i = 0; i < length; ++i)
                {
                    const float expected = reference[(size_t) (after ? i : length - 1 - i)];
                    ASSERT_NEAR (event[(size_t) i], expected, 1e-6f) << (after ? "tail" : "riser") << " ch " << ch << " i " << i;
                }
            }
        }
    }
}

TEST_F (ReverseSwellEvents, ReverbEventsAreSilentWhereTheShortestCombHasNotReturned)
{
    fillRingWithNoise();
    settings.set<SwellParameters::direction> (2.0f);
    apply();
    swell->trigger (100, lowLatency, ring, fullHit);

    struct Case
    {
        int channel, silent;
    };
    for (const auto& c : { Case { 0, 1215 }, Case { 1, 1240 } })
    {
        const auto riser = eventSamples (0, c.channel);
        const auto tail = eventSamples (1, c.channel);
        EXPECT_EQ (lastNonZero (riser), riserLength - 1 - c.silent) << "channel " << c.channel;
        EXPECT_EQ (firstNonZero (tail), c.silent) << "channel " << c.channel;
    }
}

TEST_F (ReverseSwellEvents, RiserRisesIntoTheHitAndTailDecaysOutOfIt)
{
    fillRingWithNoise();
    settings.set<SwellParameters::direction> (2.0f);
    settings.set<SwellParameters::mode> (1.0f);
    settings.set<SwellParameters::length> (250.0f); // riser and tail both 12000 samples
    apply();
    swell->trigger (100, lowLatency, ring, fullHit);

    const auto riser = eventSamples (0, 0);
    const auto tail = eventSamples (1, 0);
    ASSERT_EQ (riser.size(), tail.size());
    const size_t quarter = riser.size() / 4;
    for (size_t q = 0; q + 1 < 4; ++q)
    {
        EXPECT_LT (rms (riser, q * quarter, (q + 1) * quarter), rms (riser, (q + 1) * quarter, (q + 2) * quarter)) << q;
        EXPECT_GT (rms (tail, q * quarter, (q + 1) * quarter), rms (tail, (q + 1) * quarter, (q + 2) * quarter)) << q;
    }
}

TEST_F (ReverseSwellEvents, DepthScalesTheEvent)
{
    fillRingWithNoise();
    build (true, 100, lowLatency, 1.0f, 1.0f);
    const auto full = eventSamples (0, 0);
    swell->reset();
    build (true, 100, lowLatency, 1.0f, 0.25f);
    const auto quiet = eventSamples (0, 0);
    for (size_t i = 0; i < full.size(); i += 97)
        ASSERT_NEAR (quiet[i], full[i] * 0.25f, 1e-7f) << i;
    EXPECT_GT (rms (full), 0.0);
}

TEST_F (ReverseSwellEvents, SilentHistoryGivesSilentEventsInBothEngines)
{
    for (const float mode : { 0.0f, 1.0f })
    {
        prepareAt (rate, 2);
        settings.set<SwellParameters::mode> (mode);
        settings.set<SwellParameters::direction> (2.0f);
        settings.set<SwellParameters::pitch> (12.0f);
        settings.set<SwellParameters::colour> (0.5f);
        settings.set<SwellParameters::loHz> (200.0f);
        apply();
        swell->trigger (100, lowLatency, ring, fullHit);
        for (int slot = 0; slot < 2; ++slot)
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_TRUE (allZero (eventSamples (slot, ch))) << "mode " << mode << " slot " << slot << " ch " << ch;
        EXPECT_EQ (swell->eventsBuilt(), 2);
    }
}

TEST_F (ReverseSwellEvents, TargetBandIsSkippedOnlyForTheFullRange)
{
    fillRingWithNoise();
    apply();
    build (true);
    const auto unfiltered = eventSamples (0, 0);

    struct Case
    {
        float lo, hi;
        bool filtered;
    };
    const Case cases[] = {
        { 25.0f, 19000.0f, false }, { 20.0f, 20000.0f, false }, { 19000.0f, 25.0f, false },
        { 26.0f, 19000.0f, true },  { 25.0f, 18999.0f, true },  { 200.0f, 400.0f, true },
    };
    for (const auto& c : cases)
    {
        settings.set<SwellParameters::loHz> (c.lo);
        settings.set<SwellParameters::hiHz> (c.hi);
        apply();
        swell->reset();
        build (true);
        const auto event = eventSamples (0, 0);
        EXPECT_EQ (event != unfiltered, c.filtered) << c.lo << " to " << c.hi;
    }

    // A narrow band keeps little of the broadband reverb, and the order of the bounds does not matter.
    settings.set<SwellParameters::loHz> (400.0f);
    settings.set<SwellParameters::hiHz> (200.0f);
    apply();
    swell->reset();
    build (true);
    const auto swapped = eventSamples (0, 0);
    EXPECT_LT (rms (swapped), rms (unfiltered) * 0.5);
    settings.set<SwellParameters::loHz> (200.0f);
    settings.set<SwellParameters::hiHz> (400.0f);
    apply();
    swell->reset();
    build (true);
    EXPECT_EQ (eventSamples (0, 0), swapped);
}

TEST_F (ReverseSwellEvents, ColourDarkensAwayFromTheHitAndIsOffAtOnePercent)
{
    // The Spectral engine's output has the same spectrum throughout, so the colour lowpass alone decides
    // how much of each stretch survives.
    fillRingWithNoise();
    flattenEnvelope();
    settings.set<SwellParameters::mode> (1.0f);
    settings.set<SwellParameters::direction> (2.0f);
    settings.set<SwellParameters::length> (250.0f); // riser and tail both 12000 samples
    auto render = [this] (float colour)
    {
        settings.set<SwellParameters::colour> (colour);
        apply();
        swell->reset();
        swell->setSeed (42);
        swell->trigger (100, lowLatency, ring, fullHit);
        return std::make_pair (eventSamples (0, 0), eventSamples (1, 0));
    };
    const auto plain = render (0.0f);
    for (const float colour : { 0.005f, 0.01f })
        EXPECT_EQ (render (colour), plain) << colour;
    EXPECT_NE (render (0.02f), plain);

    const auto dark = render (1.0f);
    auto kept = [] (const std::vector<float>& coloured, const std::vector<float>& original, size_t from, size_t to)
    { return rms (coloured, from, to) / rms (original, from, to); };
    const size_t span = 2000;
    const size_t end = riserLength;
    EXPECT_LT (kept (dark.first, plain.first, 0, span), 0.5 * kept (dark.first, plain.first, end - span, end)) << "a riser opens into the hit";
    EXPECT_GT (kept (dark.second, plain.second, 0, span), 2.0 * kept (dark.second, plain.second, end - span, end)) << "a tail closes after it";
}

TEST_F (ReverseSwellEvents, EnvelopeTemplateFollowsTheChoiceAndKeepsADrawnCurve)
{
    EXPECT_EQ (swell->templateIndex(), 0);
    swell->applyPublishedTable (flatCurve (0.25f));
    apply();
    EXPECT_EQ (swell->envelopeTable()[512], 0.25f) << "an unchanged choice keeps the drawn curve";

    struct Case
    {
        float choice;
        int index;
    };
    for (const auto& c : { Case { 5.0f, 5 }, Case { 9.0f, 5 }, Case { 1.7f, 1 }, Case { -3.0f, 0 } })
    {
        settings.set<SwellParameters::templateChoice> (c.choice);
        apply();
        EXPECT_EQ (swell->templateIndex(), c.index) << c.choice;
        CurveTable expected;
        renderCurveTemplate (CurveKind::swell, c.index, expected);
        EXPECT_EQ (swell->envelopeTable(), expected) << c.choice;
    }
}

TEST_F (ReverseSwellEvents, ATailReadsTheEnvelopeBackwards)
{
    // Through the "Pulse" envelope (0 up to half-time, then 1) the riser is silent in its first half
    // and the tail in its second.
    fillRingWithNoise();
    settings.set<SwellParameters::templateChoice> (5.0f);
    settings.set<SwellParameters::mode> (1.0f);
    settings.set<SwellParameters::length> (250.0f);
    settings.set<SwellParameters::direction> (2.0f);
    apply();
    swell->trigger (100, lowLatency, ring, fullHit);
    const auto riser = eventSamples (0, 0);
    const auto tail = eventSamples (1, 0);
    const size_t half = riser.size() / 2;
    EXPECT_TRUE (allZero (riser, 0, half - 10));
    EXPECT_GT (rms (riser, half + 10, riser.size()), 0.0);
    EXPECT_TRUE (allZero (tail, half + 10, tail.size()));
    EXPECT_GT (rms (tail, 0, half - 10), 0.0);
}

TEST_F (ReverseSwellEvents, ReverbAmountLengthensTheDecay)
{
    fillRingWithNoise();
    auto lateToEarly = [this] (float amount)
    {
        settings.set<SwellParameters::reverb> (amount);
        apply();
        swell->reset();
        build (true);
        const auto tail = eventSamples (0, 0);
        return rms (tail, 40000, 60000) / rms (tail, 1215, 10000);
    };
    flattenEnvelope();
    EXPECT_LT (lateToEarly (0.0f), lateToEarly (1.0f) * 0.5);
}

TEST_F (ReverseSwellEvents, PitchSweepArrivesAtTheTruePitchOnTheHitInBothEngines)
{
    // "rsPitch" 12: a riser starts an octave down and reaches the true pitch on the hit; a tail leaves
    // the hit at its true pitch and ends an octave up. A 1.5 kHz source, its pitch counted by zero
    // crossings in stretches of 2048 samples.
    fillRingWithSine (1500.0f);
    flattenEnvelope();
    settings.set<SwellParameters::pitch> (12.0f);
    settings.set<SwellParameters::direction> (2.0f);
    settings.set<SwellParameters::length> (250.0f); // riser and tail both 12000 samples
    const size_t span = 2048;
    const size_t quiet = 1215; // the Reverb engine's silent stretch next to the hit
    const double trueCrossings = 2.0 * 1500.0 * (double) span / rate;

    // The pitch ratio at a stretch's centre: semitones move linearly over the event.
    auto expectedRatio = [] (bool isTail, size_t from, size_t length)
    {
        const double progress = (double) (from + span / 2) / (double) (length - 1);
        return std::exp2 ((isTail ? progress * 12.0 : (progress - 1.0) * 12.0) / 12.0);
    };

    for (const float mode : { 0.0f, 1.0f })
    {
        settings.set<SwellParameters::mode> (mode);
        apply();
        swell->reset();
        swell->trigger (100, lowLatency, ring, fullHit);
        const std::vector<float> events[] = { eventSamples (0, 0), eventSamples (1, 0) };
        for (const bool isTail : { false, true })
        {
            const auto& event = events[isTail ? 1 : 0];
            const size_t length = event.size();
            // A tail's rising pitch reads the reverb faster than it was rendered and runs out of material
            // at about three quarters of its length (see the next test), so its second stretch sits before that.
            for (const size_t from : { isTail ? quiet : (size_t) 0, isTail ? (size_t) 6000 : length - quiet - span })
            {
                const double ratio = zeroCrossings (event, from, from + span) / trueCrossings;
                const double expected = expectedRatio (isTail, from, length);
                EXPECT_NEAR (ratio, expected, expected * 0.08) << "mode " << mode << (isTail ? " tail" : " riser") << " from " << from;
            }
        }
    }
}

TEST_F (ReverseSwellEvents, ReverbTailWithRisingPitchHoldsTheLastRenderedSampleOnceItRunsOut)
{
    // The read map never reaches past the rendered reverb: at speeds above 1 it stops at the last sample
    // and holds it. With speeds from 1 to 2 over 12000 samples that happens at about 76 % of the tail.
    fillRingWithNoise();
    flattenEnvelope();
    settings.set<SwellParameters::mode> (0.0f);
    settings.set<SwellParameters::pitch> (12.0f);
    settings.set<SwellParameters::direction> (1.0f);
    settings.set<SwellParameters::length> (250.0f);
    apply();
    build (true);
    const auto tail = eventSamples (0, 0);
    const float held = tail.back();
    EXPECT_NE (held, 0.0f);
    for (size_t i = 9500; i < tail.size(); ++i)
        ASSERT_EQ (tail[i], held) << i;
    EXPECT_NE (tail[8500], held);
}

TEST_F (ReverseSwellEvents, FifthPairStealsTheLatestSlots)
{
    struct Case
    {
        const char* what;
        bool mixBetweenHits;
        int riserSlot, tailSlot;
    };
    const Case cases[] = {
        // Four pairs at once: every tail waits 12100 samples; the lowest index wins each tie.
        { "simultaneous hits", false, 1, 3 },
        // One hit per block: the last pair has the most left, and a riser's remaining count equals its
        // tail's start delay, so the riser's lower slot goes first.
        { "one hit per block", true, 6, 7 },
    };
    for (const auto& c : cases)
    {
        prepareAt (rate, 2);
        fillRingWithNoise();
        settings.set<SwellParameters::direction> (2.0f);
        apply();
        for (int hit = 0; hit < 4; ++hit)
        {
            swell->trigger (100, lowLatency, ring, fullHit);
            if (c.mixBetweenHits)
                playOut (block);
        }
        for (int slot = 0; slot < ReverseSwell::maxEvents; ++slot)
            ASSERT_FALSE (swell->event (slot).isIdle()) << c.what;

        swell->trigger (200, lowLatency, ring, fullHit);
        const auto& riser = swell->event (c.riserSlot);
        const auto& tail = swell->event (c.tailSlot);
        EXPECT_EQ (riser.length, riserLength) << c.what;
        EXPECT_EQ (riser.startDelay, 200 + lowLatency - riserLength) << c.what;
        EXPECT_EQ (tail.length, tailLength) << c.what;
        EXPECT_EQ (tail.startDelay, 200 + lowLatency) << c.what;
        EXPECT_FALSE (riser.active || tail.active) << c.what;
        EXPECT_EQ (riser.position + tail.position, 0) << c.what;
    }
}

TEST_F (ReverseSwellEvents, ARiserAndTailBuiltTogetherAreTheSameAsBuiltOneAtATime)
{
    // Built together they share the segment's analysis or reverb render and one filter pass; every
    // sample, slot and random draw must still be what building them one after the other gives. The
    // look-ahead caps the riser at a fraction of its tail, and both filters are on.
    struct Case
    {
        const char* what;
        float mode, pitch;
        int channels;
        bool slotsBusy; // every slot plays a nearly finished event, so the tail takes its own riser's slot
    };
    const Case cases[] = {
        { "reverb", 0.0f, 0.0f, 2, false },         { "reverb, sweep", 0.0f, 7.0f, 2, false },
        { "reverb, sweep, mono", 0.0f, -5.0f, 1, false }, { "spectral", 1.0f, 0.0f, 2, false },
        { "spectral, sweep", 1.0f, 12.0f, 2, false },     { "spectral, sweep, mono", 1.0f, -12.0f, 1, false },
        { "spectral, busy slots", 1.0f, 3.0f, 2, true },
    };

    struct Built
    {
        std::vector<std::vector<float>> samples; // slot-major, then channel
        std::vector<int> lengths, startDelays;
        juce::int64 randomState = 0;
    };

    for (const auto& c : cases)
    {
        const auto build = [&] (bool together)
        {
            prepareAt (rate, c.channels);
            fillRingWithNoise();
            if (c.slotsBusy)
            {
                settings.set<SwellParameters::direction> (1.0f);
                settings.set<SwellParameters::length> (100.0f);
                apply();
                for (int i = 0; i < ReverseSwell::maxEvents; ++i)
                    swell->trigger (100, lowLatency, ring, fullHit);
                playOut (100 + lowLatency + 4790, c.channels);
            }
            settings.set<SwellParameters::direction> (2.0f);
            settings.set<SwellParameters::length> (1400.0f);
            settings.set<SwellParameters::mode> (c.mode);
            settings.set<SwellParameters::pitch> (c.pitch);
            settings.set<SwellParameters::harmony> (4.0f);
            settings.set<SwellParameters::colour> (0.4f);
            settings.set<SwellParameters::loHz> (200.0f);
            settings.set<SwellParameters::hiHz> (5000.0f);
            apply();

            if (together)
                swell->buildEvents (true, true, 100, lowLatency, ring, 1.0f, 0.8f);
            else
                for (const bool after : { false, true })
                    swell->buildEvents (! after, after, 100, lowLatency, ring, 1.0f, 0.8f);

            Built result;
            for (int slot = 0; slot < ReverseSwell::maxEvents; ++slot)
            {
                result.lengths.push_back (swell->event (slot).length);
                result.startDelays.push_back (swell->event (slot).startDelay);
                for (int ch = 0; ch < c.channels; ++ch)
                    result.samples.push_back (eventSamples (slot, ch));
            }
            result.randomState = swell->randomState();
            return result;
        };

        const auto apart = build (false);
        const auto together = build (true);
        EXPECT_EQ (together.lengths, apart.lengths) << c.what;
        EXPECT_EQ (together.startDelays, apart.startDelays) << c.what;
        EXPECT_EQ (together.randomState, apart.randomState) << c.what;
        ASSERT_EQ (together.samples.size(), apart.samples.size()) << c.what;
        for (size_t i = 0; i < apart.samples.size(); ++i)
            EXPECT_TRUE (together.samples[i] == apart.samples[i]) << c.what << ", slot/channel " << i;
        EXPECT_FALSE (allZero (apart.samples[0])) << c.what;
        EXPECT_EQ (apart.lengths[c.slotsBusy ? 0 : 1], 67200) << c.what << ": the tail";
        if (! c.slotsBusy)
            EXPECT_EQ (apart.lengths[0], lowLatency) << c.what << ": the riser";
    }
}

TEST_F (ReverseSwellEvents, APlayingEventWithTheMostLeftIsStolen)
{
    fillRingWithNoise();
    settings.set<SwellParameters::direction> (1.0f);
    apply();
    swell->trigger (100, lowLatency, ring, fullHit);
    playOut (30 * block); // the first tail is now 3260 samples into its 67200
    ASSERT_TRUE (swell->event (0).active);
    for (int hit = 0; hit < 7; ++hit)
        swell->trigger (100, lowLatency, ring, fullHit);

    swell->trigger (300, lowLatency, ring, fullHit);
    EXPECT_FALSE (swell->event (0).active);
    EXPECT_EQ (swell->event (0).startDelay, 300 + lowLatency);
    EXPECT_EQ (swell->event (0).position, 0);
    for (int slot = 1; slot < ReverseSwell::maxEvents; ++slot)
        EXPECT_EQ (swell->event (slot).startDelay, 100 + lowLatency) << slot;
}

TEST_F (ReverseSwellEvents, SilencedModuleCutsPlayingEventsAndKeepsPendingOnesInTime)
{
    // A mix dropping below 0.0001 first fades the playing events out across one block, and a mix
    // coming back fades them in; switching the module off or on acts at once. A waiting event keeps
    // its place in time while the swell is silent, unless its time comes then: it is dropped, as
    // it would otherwise play late, whenever the swell is heard again.
    struct Case
    {
        const char* what;
        float mix;
        bool enabled;
        int fadeBlocks;
    };
    for (const auto& c : { Case { "mix below 0.0001", 0.00009f, true, 1 }, Case { "disabled", 1.0f, false, 0 } })
        for (const bool backInTime : { true, false })
        {
            SCOPED_TRACE (std::string (c.what) + (backInTime ? ", back before the tail's time" : ", back after it"));
            prepareAt (rate, 2);
            fillRingWithNoise();
            settings.set<SwellParameters::mode> (1.0f);
            settings.set<SwellParameters::direction> (2.0f);
            settings.set<SwellParameters::mix> (1.0f);
            settings.set<SwellParameters::enable> (1.0f);
            apply();
            swell->trigger (100, lowLatency, ring, fullHit);
            playOut (2 * block);
            ASSERT_TRUE (swell->event (0).active);
            ASSERT_EQ (swell->event (1).startDelay, 100 + lowLatency - 2 * block);
            const auto tail = eventSamples (1, 0);

            settings.set<SwellParameters::mix> (c.mix);
            settings.set<SwellParameters::enable> (c.enabled ? 1.0f : 0.0f);
            apply();
            swell->trigger (100, lowLatency, ring, fullHit);
            EXPECT_EQ (swell->eventsBuilt(), 2) << "no events are built";

            if (c.fadeBlocks > 0)
            {
                const auto faded = playOut (block);
                EXPECT_GT (std::abs (faded[0].front()), 20.0f * std::abs (faded[0].back())) << "the riser fades out";
                EXPECT_TRUE (swell->event (0).active);
            }
            auto out = playOut (block);
            EXPECT_TRUE (allZero (out[0]) && allZero (out[1]));
            EXPECT_TRUE (swell->event (0).isIdle()) << "the playing riser is cut";
            const int tailDue = 100 + lowLatency - (3 + c.fadeBlocks) * block;
            EXPECT_EQ (swell->event (1).startDelay, tailDue);

            const int silentBlocks = backInTime ? 10 : 40;
            playOut (silentBlocks * block);
            if (! backInTime)
            {
                EXPECT_TRUE (swell->event (1).isIdle()) << "its time came while the swell was silent";
                continue;
            }
            EXPECT_EQ (swell->event (1).startDelay, tailDue - silentBlocks * block) << "keeps its place in time";

            settings.set<SwellParameters::mix> (1.0f);
            settings.set<SwellParameters::enable> (1.0f);
            apply();
            const int due = tailDue - silentBlocks * block;
            out = playOut (due + block);
            EXPECT_TRUE (allZero (out[0], 0, (size_t) due)) << "nothing before its time";
            for (int i = 0; i < block; ++i)
                ASSERT_EQ (out[0][(size_t) (due + i)], tail[(size_t) i]) << "plays from its first sample on time, sample " << i;
        }
}

TEST_F (ReverseSwellEvents, MixAppliesAtPlayTimeAndEventChannelsGoToTheirOwnOutputs)
{
    fillRingWithNoise();
    settings.set<SwellParameters::mode> (1.0f);
    settings.set<SwellParameters::direction> (1.0f);
    apply();
    build (true, 0, 0); // plays from the current block on
    const auto left = eventSamples (0, 0);
    const auto right = eventSamples (0, 1);
    ASSERT_NE (left, right);

    settings.set<SwellParameters::mix> (0.25f);
    apply();
    const auto out = playOut (tailLength);
    for (size_t i = 0; i < left.size(); i += 101)
    {
        ASSERT_EQ (out[0][i], left[i] * 0.25f) << i;
        ASSERT_EQ (out[1][i], right[i] * 0.25f) << i;
    }
}

TEST_F (ReverseSwellEvents, MonoModuleRendersAndMixesOnlyTheFirstChannel)
{
    prepareAt (rate, 1);
    fillRingWithNoise();
    settings.set<SwellParameters::mode> (1.0f);
    settings.set<SwellParameters::direction> (1.0f);
    apply();
    build (true, 0, 0);
    EXPECT_GT (rms (eventSamples (0, 0)), 0.0);

    const auto out = playOut (4 * block, 2); // a stereo buffer: channel 1 stays untouched
    EXPECT_GT (rms (out[0]), 0.0);
    EXPECT_TRUE (allZero (out[1]));
}

TEST_F (ReverseSwellEvents, SegmentNeverReachesPastTheOldestSampleOfTheRing)
{
    // At 192 kHz the longest look-ahead plus 60 ms is more than the ring holds. The segment then starts
    // at the oldest sample instead of wrapping into the newest audio.
    prepareAt (192000.0, 1);
    const int ringLength = ring.length();
    ASSERT_EQ (ringLength, 288000 + 8192);
    const int latency = 288000;
    const int segmentGap = latency - 511;

    // The newest audio is loud and steady; the oldest, which the segment may reach, is quiet noise.
    juce::Random noise (3);
    const int fedLength = ringLength + 1000; // the write position ends mid-ring
    feedRing (fedLength,
              [&] (int, int n)
              {
                  const int age = fedLength - n;
                  return age <= 5000 ? 1.0f : (age > segmentGap ? 0.01f * (2.0f * noise.nextFloat() - 1.0f) : 0.0f);
              });

    settings.set<SwellParameters::mode> (1.0f); // levels the event to the segment's RMS
    settings.set<SwellParameters::length> (100.0f);
    apply();
    flattenEnvelope();
    swell->buildEvents (true, false, 511, latency, ring, 1.0f, 1.0f);
    const auto riser = eventSamples (0, 0);
    ASSERT_EQ (riser.size(), 19200u);
    const double level = rms (riser);
    EXPECT_GT (level, 0.003) << "the segment still covers the oldest samples";
    EXPECT_LT (level, 0.01) << "no newest audio in the segment";
}

TEST_F (ReverseSwellEvents, EmptyBlocksLeaveEventsAsTheyAre)
{
    // A riser as long as the time left starts at once (a start delay of 0); hosts may send blocks of
    // no samples, which must neither move nor render anything (nor divide nothing by nothing).
    fillRingWithNoise();
    settings.set<SwellParameters::mode> (0.0f);
    apply();
    swell->buildEvents (true, false, -100, lowLatency, ring, 1.0f, 1.0f);
    const auto expected = eventSamples (0, 0);
    ASSERT_EQ ((int) expected.size(), lowLatency - 100);

    swell->reset();
    swell->startEvents (true, false, -100, lowLatency, ring, 1.0f, 1.0f); // its rendering still to come
    ASSERT_EQ (swell->event (0).startDelay, 0);
    ASSERT_EQ (swell->event (0).ready, 0);
    juce::AudioBuffer<float> empty (2, 0);
    for (int i = 0; i < 3; ++i)
        swell->mixEvents (empty, 0);
    EXPECT_EQ (swell->event (0).startDelay, 0);
    EXPECT_FALSE (swell->event (0).active);
    const auto out = playOut (block);
    EXPECT_EQ (out[0], std::vector<float> (expected.begin(), expected.begin() + block));
}

TEST_F (ReverseSwellEvents, NothingIsBuiltBeforePrepare)
{
    ReverseSwell unprepared;
    unprepared.buildEvents (true, false, 0, 100, ring, 1.0f, 1.0f);
    EXPECT_EQ (unprepared.eventsBuilt(), 0);
    EXPECT_TRUE (unprepared.event (0).isIdle());
}

TEST_F (ReverseSwellEvents, RenderingAndMixingAllocateNothing)
{
    if (! AllocationScope::isAvailable())
        GTEST_SKIP() << "allocations are not countable in this build";

    fillRingWithNoise();
    settings.set<SwellParameters::direction> (2.0f);
    settings.set<SwellParameters::pitch> (12.0f);
    settings.set<SwellParameters::colour> (0.6f);
    settings.set<SwellParameters::loHz> (100.0f);
    settings.set<SwellParameters::hiHz> (6000.0f);
    settings.set<SwellParameters::harmony> (7.0f);
    settings.set<TriggerParameters::mutation> (0.5f);
    settings.set<TriggerParameters::probability> (0.9f);
    juce::AudioBuffer<float> buffer (2, block);

    for (const float mode : { 0.0f, 1.0f })
    {
        settings.set<SwellParameters::mode> (mode);
        apply();
        AllocationScope scope;
        for (int hit = 0; hit < 6; ++hit)
        {
            swell->trigger (hit * 50, lowLatency, ring, fullHit);
            for (int b = 0; b < 8; ++b)
            {
                buffer.clear();
                swell->mixEvents (buffer, block);
            }
        }
        swell->updateSettings (settings, heldNotes);
        EXPECT_EQ (scope.allocations(), 0) << "mode " << mode;
    }
    EXPECT_GT (swell->eventsBuilt(), 10);
}

TEST_F (ReverseSwellEvents, DrumPatternRisersBuildIntoEveryHitAndEndBeforeIt)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "hydrogen drum kit not installed";

    const auto loop = DrumLoop::rockPattern (rate, 4.0);
    const int length = loop.audio.getNumSamples();

    for (const float mode : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (mode);
        prepareAt (rate, 2);
        settings.set<SwellParameters::mode> (mode);
        apply();

        // The processor's order per block: events for this block's hits, then the block enters the ring.
        std::vector<int> hits;
        juce::AudioBuffer<float> dry (2, block);
        juce::AudioBuffer<float> wet (2, length + lowLatency);
        wet.clear();
        for (int start = 0; start < length + lowLatency; start += block)
        {
            const int n = std::min (block, length + lowLatency - start);
            for (const auto& hit : loop.hits)
                if (hit.drum != DrumLoop::Drum::hat && hit.position >= start && hit.position < start + n)
                {
                    swell->buildEvents (true, false, hit.position - start, lowLatency, ring, 1.0f, 1.0f);
                    hits.push_back (hit.position);
                }

            dry.setSize (2, n, false, false, true);
            dry.clear();
            for (int ch = 0; ch < 2 && start < length; ++ch)
                dry.copyFrom (ch, 0, loop.audio, ch, start, std::min (n, length - start));
            ring.swapBlock (dry, 2, n, lowLatency);

            juce::AudioBuffer<float> wetBlock (wet.getArrayOfWritePointers(), 2, start, n);
            swell->mixEvents (wetBlock, n);
        }
        ASSERT_GE (hits.size(), 6u);

        const std::vector<float> wetLeft (wet.getReadPointer (0), wet.getReadPointer (0) + wet.getNumSamples());
        for (size_t h = 1; h < hits.size(); ++h) // the first hit has only silence behind it
        {
            const int hitOut = hits[h] + lowLatency;
            const size_t riserStart = (size_t) (hitOut - riserLength);
            // The reversed reverb peaks a little before the hit and falls silent for the shortest comb
            // delay at its very end, so its last quarter is left out of the rise.
            const size_t quarter = riserLength / 4;
            for (size_t q = 0; q < 2; ++q)
                EXPECT_LT (rms (wetLeft, riserStart + q * quarter, riserStart + (q + 1) * quarter),
                           rms (wetLeft, riserStart + (q + 1) * quarter, riserStart + (q + 2) * quarter))
                    << "hit " << h << " quarter " << q;
            EXPECT_GT (rms (wetLeft, riserStart + 2 * quarter, (size_t) hitOut), 2.0 * rms (wetLeft, riserStart, riserStart + 2 * quarter))
                << "hit " << h;

            // Nothing from the moment the hit plays until the next riser begins.
            const size_t nextRiser = h + 1 < hits.size() ? (size_t) (hits[h + 1] + lowLatency - riserLength) : wetLeft.size();
            EXPECT_TRUE (allZero (wetLeft, (size_t) hitOut, nextRiser)) << "hit " << h;
        }
    }
}

// Driven the processor's way, block by block: settings, the hit's events, the block through the ring,
// then the events mixed into the delayed block. The hit comes after more than a look-ahead of noise,
// from which its events are made.
TEST_F (ReverseSwellEvents, EventsAddToTheDelayedSignalAroundTheHitTimesTheMix)
{
    settings.set<SwellParameters::direction> (2.0f);
    settings.set<SwellParameters::mode> (1.0f);
    settings.set<SwellParameters::mix> (0.5f);
    constexpr int hitBlock = 30, hitOffset = 100;

    juce::Random noise (5);
    juce::AudioBuffer<float> buffer (2, block);
    std::vector<float> input, output;
    for (int b = 0; b < 200; ++b)
    {
        for (int i = 0; i < block; ++i)
        {
            const float x = b < hitBlock + 10 ? 0.05f * (2.0f * noise.nextFloat() - 1.0f) : 0.0f;
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
            input.push_back (x);
        }
        apply();
        if (b == hitBlock)
        {
            swell->trigger (hitOffset, lowLatency, ring, fullHit);
            ASSERT_EQ (swell->eventsBuilt(), 2);
        }
        ring.swapBlock (buffer, 2, block, lowLatency);
        swell->mixEvents (buffer, block);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }

    const auto& riser = swell->event (0);
    const auto& tail = swell->event (1);
    EXPECT_EQ (riser.length, riserLength);
    EXPECT_EQ (tail.length, tailLength);
    const std::vector<float> riserLeft (riser.samples[0].begin(), riser.samples[0].begin() + riserLength);
    const std::vector<float> tailLeft (tail.samples[0].begin(), tail.samples[0].begin() + tailLength);
    ASSERT_GT (rms (riserLeft), 1.0e-4);
    ASSERT_GT (rms (tailLeft), 1.0e-4);

    const int hitOut = hitBlock * block + hitOffset + lowLatency;
    std::vector<float> expected (output.size(), 0.0f);
    for (size_t i = (size_t) lowLatency; i < expected.size(); ++i)
        expected[i] = input[i - (size_t) lowLatency];
    for (int j = 0; j < riserLength; ++j)
        expected[(size_t) (hitOut - riserLength + j)] += riserLeft[(size_t) j] * 0.5f;
    for (int j = 0; j < tailLength; ++j)
        expected[(size_t) (hitOut + j)] += tailLeft[(size_t) j] * 0.5f;
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_NEAR (output[i], expected[i], 1e-6f) << i;
}
