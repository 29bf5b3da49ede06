#include "SwellFixture.h"

#include <gtest/gtest.h>

namespace
{
constexpr int tailLength = 67200;
constexpr int segmentLength = 2880;
constexpr int binsPerHop = 1025;

HeldNotes notesHeld (std::initializer_list<int> notes)
{
    HeldNotes held {};
    for (const int note : notes)
        held[(size_t) note] = true;
    return held;
}

std::vector<float> chordOf (const ReverseSwell& swell)
{
    std::vector<float> offsets;
    for (int v = 0; v < swell.chordVoiceCount(); ++v)
        offsets.push_back (swell.chordOffset (v));
    return offsets;
}
} // namespace

class SpectralEngine : public SwellFixture
{
protected:
    void SetUp() override
    {
        SwellFixture::SetUp();
        settings.set<SwellParameters::mode> (1.0f);
        apply();
    }

    /** Each channel its own noise at its own level. */
    void fillRingWithUnevenNoise() { fillRingWithNoise (0.5f, 5000, 0.2f); }

    /** The segment's RMS across both channels, for an event whose segment ends `gap` samples before
        the current block. */
    double segmentLevel (int gap, int count) const
    {
        double sum = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (const float x : history (ch, gap + count, count))
                sum += (double) x * x;
        return std::sqrt (sum / (2.0 * count));
    }
};

TEST_F (SpectralEngine, UnisonKeepsTheSegmentLevelInEveryChannel)
{
    // Each channel is levelled to the RMS of the whole segment across both channels, then faded in and
    // out over 96 samples. Undoing the fades (all but the two end samples, which they zero) gives back
    // the levelled signal.
    fillRingWithUnevenNoise();
    flattenEnvelope();
    build (true);
    const double level = segmentLevel (lowLatency - 100, segmentLength);
    constexpr int fade = 96;

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto event = eventSamples (0, ch);
        ASSERT_EQ (event.size(), (size_t) tailLength);
        EXPECT_EQ (event.front(), 0.0f);
        EXPECT_EQ (event.back(), 0.0f);

        double sum = 0.0;
        for (int i = 1; i < tailLength - 1; ++i)
        {
            const int fromEdge = std::min (i, tailLength - 1 - i);
            const double unfaded = fromEdge < fade ? event[(size_t) i] / ((double) fromEdge / fade) : event[(size_t) i];
            sum += unfaded * unfaded;
        }
        const double levelled = std::sqrt (sum / tailLength);
        EXPECT_LE (levelled, level * 1.00001) << "channel " << ch;
        EXPECT_GT (levelled, level * 0.9998) << "channel " << ch; // two unknown samples of 67200
        EXPECT_EQ (swell->chordSpectrum (ch), swell->captureSpectrum (ch)) << "unison is the segment's own spectrum";
    }
}

TEST_F (SpectralEngine, OctaveVoicesStackTheSpectrumAtTwiceAndHalfTheBin)
{
    fillRingWithNoise();
    struct Case
    {
        float harmony;
        const char* name;
    };
    for (const auto& c : { Case { 1.0f, "Octave" }, Case { 2.0f, "Octave Down" } })
    {
        settings.set<SwellParameters::harmony> (c.harmony);
        apply();
        swell->reset();
        build (true);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& own = swell->captureSpectrum (ch);
            const auto& chord = swell->chordSpectrum (ch);
            for (size_t k = 0; k <= 512; ++k)
            {
                // Octave: bin 2k also holds bin k; Octave Down: bin k also holds bin 2k.
                const size_t target = c.harmony == 1.0f ? 2 * k : k;
                const size_t source = c.harmony == 1.0f ? k : 2 * k;
                ASSERT_EQ (chord[target], own[target] + own[source]) << c.name << " bin " << target;
            }
            if (c.harmony == 2.0f)
                for (size_t k = 513; k < own.size(); ++k)
                    ASSERT_EQ (chord[k], own[k]) << "above bin 512 only the unison voice sounds, bin " << k;
        }
    }
}

TEST_F (SpectralEngine, HarmonyChoicesGiveTheirChords)
{
    struct Case
    {
        float harmony;
        std::vector<float> offsets;
    };
    const Case cases[] = {
        { 0.0f, { 0 } },         { 1.0f, { 0, 12 } },    { 2.0f, { 0, -12 } },    { 3.0f, { 0, 7 } },
        { 4.0f, { 0, 7, 12 } },  { 5.0f, { 0, 4, 7 } },  { 6.0f, { 0, 3, 7 } },  { 7.0f, { 0, 12, 24 } },
        { 7.9f, { 0, 12, 24 } }, { 8.0f, { 0 } }, // "Played (MIDI)" with nothing held
        { 9.0f, { 0 } },         { -1.0f, { 0 } },    { 100.0f, { 0 } },
    };
    for (const auto& c : cases)
    {
        settings.set<SwellParameters::harmony> (c.harmony);
        apply();
        EXPECT_EQ (chordOf (*swell), c.offsets) << c.harmony;
    }
}

TEST_F (SpectralEngine, PlayedChordIsTheHeldIntervalsAboveTheLowestNote)
{
    struct Case
    {
        std::vector<int> notes;
        std::vector<float> offsets;
    };
    const Case cases[] = {
        { { 60, 64, 67 }, { 0, 4, 7 } },
        { { 62, 66, 69 }, { 0, 4, 7 } },  // only the distances count
        { { 48, 67 }, { 0, 19 } },        // not folded into one octave
        { { 60, 61, 62, 63, 64, 65, 66, 67, 68 }, { 0, 1, 2, 3, 4, 5, 6, 7 } }, // the lowest eight
        { { 0, 127 }, { 0, 127 } },
        { {}, { 0 } },
    };
    for (const auto& c : cases)
    {
        HeldNotes held {};
        for (const int note : c.notes)
            held[(size_t) note] = true;
        swell->updateChord (8, held);
        EXPECT_EQ (chordOf (*swell), c.offsets) << c.notes.size() << " notes";
    }

    // Through the block's settings: the chord follows the notes held in that block.
    settings.set<SwellParameters::harmony> (8.0f);
    heldNotes = notesHeld ({ 60, 64, 67 });
    apply();
    EXPECT_EQ (chordOf (*swell), (std::vector<float> { 0, 4, 7 }));
    heldNotes = {};
    apply();
    EXPECT_EQ (chordOf (*swell), (std::vector<float> { 0 }));
}

TEST_F (SpectralEngine, EveryHopDrawsAPhaseForEachBin)
{
    // A riser is as long as the look-ahead it is given, so the latency sets the event length here.
    struct Case
    {
        int length, hops;
    };
    const Case cases[] = { { 1, 1 }, { 1024, 1 }, { 1025, 2 }, { 2048, 2 }, { 2049, 3 } };
    fillRingWithNoise();
    for (const auto& c : cases)
    {
        swell->reset();
        swell->setSeed (99);
        build (false, 100, c.length);
        ASSERT_EQ (swell->event (0).length, c.length);

        juce::Random reference (99);
        for (int draw = 0; draw < 2 * c.hops * binsPerHop; ++draw)
            reference.nextInt();
        EXPECT_EQ (swell->randomState(), reference.getSeed()) << c.length << " samples";
    }
}

TEST_F (SpectralEngine, TriggerRollsAndPhaseDrawsShareOneGenerator)
{
    // With probability below 1 each onset draws its roll first; the events that follow draw their phases
    // from the same generator, so every later roll depends on how much was rendered.
    fillRingWithNoise();
    settings.set<TriggerParameters::probability> (0.5f);
    settings.set<SwellParameters::direction> (2.0f);
    settings.set<SwellParameters::length> (100.0f); // 4800-sample events: 5 hops each
    apply();
    swell->setSeed (1);

    juce::Random reference (1);
    for (int onset = 0; onset < 12; ++onset)
    {
        const bool fires = reference.nextFloat() < 0.5f;
        if (fires)
            for (int draw = 0; draw < 2 * 2 * 5 * binsPerHop; ++draw)
                reference.nextInt();

        const auto built = swell->eventsBuilt();
        swell->trigger (100, lowLatency, ring, { 0, 1.0f, 1.0f, 0.5f });
        EXPECT_EQ (swell->eventsBuilt() - built, fires ? 2 : 0) << "onset " << onset;
    }
    EXPECT_EQ (swell->randomState(), reference.getSeed());
}

TEST_F (SpectralEngine, SilentSegmentDrawsPhasesButStaysSilent)
{
    swell->setSeed (5);
    build (true);
    EXPECT_TRUE (allZero (eventSamples (0, 0)) && allZero (eventSamples (0, 1)));
    juce::Random reference (5);
    for (int draw = 0; draw < 2 * 66 * binsPerHop; ++draw)
        reference.nextInt();
    EXPECT_EQ (swell->randomState(), reference.getSeed());
}
