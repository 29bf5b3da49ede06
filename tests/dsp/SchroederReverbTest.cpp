/*
 * Exercises a Schroeder reverb by reading its per-channel comb and all-pass delay buffers directly
 * and by feeding it impulses and noise. Small helpers record buffer sizes, run a unit impulse
 * through processSample, and find the first sample that isn't zero. The tests cover delay lengths
 * at three rates, silence after clear until the shortest comb returns, tail decay, mono
 * preparation, re-preparing at a new rate, and exact agreement between processBlock and
 * processSample.
 */
#include "dsp/SchroederReverb.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
// Comb sizes come first, then all-pass sizes, which is the order the expected lists in the tests
// use.
std::vector<int> delayLengths (const SchroederReverb& reverb, int channel)
{
    std::vector<int> lengths;
    for (const auto& comb : reverb.combs[(size_t) channel])
        lengths.push_back ((int) comb.buffer.size());
    for (const auto& allpass : reverb.allpasses[(size_t) channel])
        lengths.push_back ((int) allpass.buffer.size());
    return lengths;
}

/** Output of channel 0 for a unit impulse at sample 0 followed by silence. */
std::vector<float> impulseResponse (SchroederReverb& reverb, int channel, int length)
{
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = reverb.processSample (channel, i == 0 ? 1.0f : 0.0f);
    return out;
}

int firstNonZero (const std::vector<float>& signal)
{
    for (size_t i = 0; i < signal.size(); ++i)
        if (signal[i] != 0.0f)
            return (int) i;
    // Returns -1 for an all-zero signal, which can never equal an expected index.
    return -1;
}
} // namespace

TEST (SchroederReverb, DelayLengthsScaleWithTheRate)
{
    struct Case
    {
        double rate;
        std::vector<int> channel0, channel1;
    };
    // Lengths scale from the 44100 row, e.g. 1116 * 48000 / 44100 ≈ 1214.7 rounds to 1215. The
    // channel 1 offset scales as well: 23 at 44100 becomes 25 at 48000.
    const Case cases[] = {
        { 44100.0, { 1116, 1188, 1277, 1356, 556, 441 }, { 1139, 1211, 1300, 1379, 579, 464 } },
        { 48000.0, { 1215, 1293, 1390, 1476, 605, 480 }, { 1240, 1318, 1415, 1501, 630, 505 } },
        // 1139 / 2 = 569.5 rounds away from zero.
        { 22050.0, { 558, 594, 639, 678, 278, 221 }, { 570, 606, 650, 690, 290, 232 } },
    };
    for (const auto& c : cases)
    {
        SchroederReverb reverb;
        reverb.prepare (c.rate, 2);
        EXPECT_EQ (delayLengths (reverb, 0), c.channel0) << c.rate;
        EXPECT_EQ (delayLengths (reverb, 1), c.channel1) << c.rate;
    }
}

TEST (SchroederReverb, ImpulseAfterClearIsSilentUntilTheShortestCombReturns)
{
    SchroederReverb reverb;
    reverb.prepare (48000.0, 2);
    reverb.setFeedback (0.9f);
    reverb.setDamping (0.215f);

    impulseResponse (reverb, 0, 5000); // leave sound in every line
    // Clearing must empty every line. Any leftover from the 5000 samples above would make sound
    // appear before the comb delay.
    reverb.clear();

    struct Case
    {
        int channel, firstSound;
    };
    // At 48000 the first comb is 1215 samples long on channel 0 and 1240 on channel 1, so the
    // impulse first returns exactly that many samples later.
    for (const auto& c : { Case { 0, 1215 }, Case { 1, 1240 } })
    {
        const auto out = impulseResponse (reverb, c.channel, 3000);
        EXPECT_EQ (firstNonZero (out), c.firstSound) << "channel " << c.channel;
        // The first comb's delayed input, scaled by a quarter, through both all-passes' direct paths.
        EXPECT_EQ (out[(size_t) c.firstSound], 0.25f) << "channel " << c.channel;
    }
}

TEST (SchroederReverb, TailDecaysWithFeedbackAndDamping)
{
    SchroederReverb reverb;
    reverb.prepare (48000.0, 1);
    reverb.setFeedback (0.85f);
    reverb.setDamping (0.215f);
    const auto out = impulseResponse (reverb, 0, 48000);

    auto energy = [&out] (int from, int to)
    {
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += (double) out[(size_t) i] * out[(size_t) i];
        return sum;
    };
    // The range starts at 1215 because no output can arrive before the first comb returns.
    EXPECT_GT (energy (1215, 12000), 0.0);
    EXPECT_LT (energy (12000, 24000), energy (1215, 12000));
    // The last quarter second must fall below 1% of the energy in the second quarter.
    EXPECT_LT (energy (36000, 48000), energy (12000, 24000) * 0.01);
}

TEST (SchroederReverb, MonoPreparesOnlyTheFirstChannel)
{
    SchroederReverb reverb;
    reverb.prepare (48000.0, 2);
    // Preparing mono after stereo must shrink channel 1's buffers to size 0.
    reverb.prepare (48000.0, 1);
    EXPECT_EQ (reverb.getNumChannels(), 1);
    EXPECT_EQ (delayLengths (reverb, 0), (std::vector<int> { 1215, 1293, 1390, 1476, 605, 480 }));
    EXPECT_EQ (delayLengths (reverb, 1), (std::vector<int> (6, 0)));

    // A request for zero channels still leaves one channel prepared.
    reverb.prepare (48000.0, 0);
    EXPECT_EQ (reverb.getNumChannels(), 1);
}

TEST (SchroederReverb, PrepareAtANewRateDropsEverythingHeld)
{
    SchroederReverb reverb;
    reverb.prepare (48000.0, 2);
    reverb.setFeedback (0.9f);
    // 1000 samples is shorter than the 1215-sample comb, so the impulse hasn't come out yet.
    impulseResponse (reverb, 0, 1000); // the impulse is still inside the combs

    reverb.prepare (44100.0, 2);
    EXPECT_EQ (delayLengths (reverb, 0)[0], 1116);
    // With silent input, any held sample would surface within 3000 samples, which is longer than
    // every line.
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ (reverb.processSample (0, 0.0f), 0.0f) << i;
}

TEST (SchroederReverb, BlockProcessingEqualsSampleBySample)
{
    // Noise in pieces of awkward lengths, so runs stop at every kind of wrap point; the two reverbs
    // must agree exactly, sample for sample, and keep agreeing from one call to the next.
    for (int channels : { 1, 2 })
    {
        SchroederReverb bySample, byBlock;
        for (auto* reverb : { &bySample, &byBlock })
        {
            reverb->prepare (48000.0, channels);
            reverb->setFeedback (0.9375f);
            reverb->setDamping (0.215f);
        }

        // The fixed seed makes the noise the same on every run.
        juce::Random noise (3);
        for (int pieceLength : { 1, 7, 480, 1213, 5000, 1, 3333 })
        {
            std::array<std::vector<float>, 2> block, expected;
            for (int channel = 0; channel < channels; ++channel)
            {
                for (int i = 0; i < pieceLength; ++i)
                    block[(size_t) channel].push_back (2.0f * noise.nextFloat() - 1.0f);
                for (float x : block[(size_t) channel])
                    expected[(size_t) channel].push_back (bySample.processSample (channel, x));
            }

            // processBlock writes its output back into block, which is then compared with the
            // per-sample results.
            byBlock.processBlock ({ block[0].data(), block[1].data() }, pieceLength);
            for (int channel = 0; channel < channels; ++channel)
                ASSERT_EQ (block[(size_t) channel], expected[(size_t) channel])
                    << channels << " channels: channel " << channel << ", piece of " << pieceLength;
        }
    }
}
