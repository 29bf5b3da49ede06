/*
 * Checks computeTriggerValues, which turns an onset's strength, loudness and brightness, plus
 * three controls, into whether a hit fires, its depth and its length scale. It draws from the
 * random generator it is given. The cases pass the controls in order as probability, mutation and
 * dynamics. The tests fix both the formulas and how many random draws each outcome uses, since a
 * different count would shift every later draw from the same generator.
 */
#include "dsp/TriggerValues.h"

#include <gtest/gtest.h>

namespace
{
// Builds an onset setting only the three fields these tests read.
OnsetRecord hit (float strength, float loudness, float brightness)
{
    OnsetRecord onset;
    onset.strength = strength;
    onset.loudness = loudness;
    onset.brightness = brightness;
    return onset;
}
} // namespace

TEST (TriggerValues, DefaultsFireWithoutAdvancingTheRandomSequence)
{
    // reference starts from the same seed; equal next draws show the defaults consumed no random
    // numbers.
    juce::Random random (42), reference (42);
    const auto values = computeTriggerValues (hit (0.7f, 0.3f, 0.9f), TriggerControls {}, random);
    EXPECT_TRUE (values.fires);
    EXPECT_FLOAT_EQ (values.depth, 0.7f); // dynamics 0: only the strength counts
    EXPECT_FLOAT_EQ (values.lengthScale, 1.0f);
    EXPECT_EQ (random.nextInt(), reference.nextInt());
}

TEST (TriggerValues, DynamicsScalesDepthByLoudnessAndLengthByBrightness)
{
    struct Case
    {
        float dynamics, strength, loudness, brightness, depth, lengthScale;
    };
    // Halfway row worked through: depth 1 × (1 + 0.5 × (0.5 − 1)) = 0.75, and length 1 + 0.5 ×
    // (0.4 − 0.8 × 0) = 1.2.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.2f, 1.0f, 1.0f, 1.0f },  // loudness and brightness ignored
        { 1.0f, 1.0f, 0.2f, 0.5f, 0.2f, 1.0f },  // depth follows loudness
        { 1.0f, 0.5f, 0.4f, 0.0f, 0.2f, 1.4f },  // dull hits last longer
        { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.6f },  // bright hits are shorter
        { 0.5f, 1.0f, 0.5f, 0.0f, 0.75f, 1.2f }, // halfway
    };
    for (const auto& c : cases)
    {
        juce::Random random (1);
        const auto values = computeTriggerValues (hit (c.strength, c.loudness, c.brightness), { 1.0f, 0.0f, c.dynamics }, random);
        EXPECT_TRUE (values.fires);
        EXPECT_NEAR (values.depth, c.depth, 1e-6f) << "dynamics " << c.dynamics;
        EXPECT_NEAR (values.lengthScale, c.lengthScale, 1e-6f) << "dynamics " << c.dynamics;
    }
}

TEST (TriggerValues, ProbabilityIsDrawnBeforeMutation)
{
    const TriggerControls controls { 0.5f, 1.0f, 0.0f };
    juce::Random random (77);
    int fired = 0;
    for (int trial = 0; trial < 200; ++trial)
    {
        // A generator copied from the current seed predicts the next two draws: the probability
        // roll, then the mutation draw.
        juce::Random reference (random.getSeed());
        const float roll = reference.nextFloat();
        const float mutationDraw = reference.nextFloat();

        const auto values = computeTriggerValues (hit (0.8f, 1.0f, 0.5f), controls, random);
        ASSERT_EQ (values.fires, roll < 0.5f) << trial;
        if (values.fires)
        {
            ++fired;
            // With mutation 1, a draw d scales the depth by 1 + (2d − 1) × 0.4, so the strength of
            // 0.8 becomes 0.48 to 1.12.
            EXPECT_FLOAT_EQ (values.depth, 0.8f * (1.0f + (2.0f * mutationDraw - 1.0f) * 0.4f)) << trial;
            EXPECT_EQ (random.getSeed(), reference.getSeed()) << "two draws for a hit that fires";
        }
        else
        {
            EXPECT_EQ (random.nextFloat(), mutationDraw) << "one draw for a hit that is ignored";
        }
    }
    // About half of 200 trials should fire at probability 0.5; 50 to 150 leaves a wide margin.
    EXPECT_GT (fired, 50);
    EXPECT_LT (fired, 150);
}

TEST (TriggerValues, MutationStaysWithinFortyPercentAndCoversTheRange)
{
    juce::Random random (9);
    float lowest = 2.0f, highest = 0.0f;
    for (int i = 0; i < 2000; ++i)
    {
        const auto values = computeTriggerValues (hit (1.0f, 1.0f, 0.5f), { 1.0f, 1.0f, 0.0f }, random);
        lowest = std::min (lowest, values.depth);
        highest = std::max (highest, values.depth);
    }
    // Over 2000 draws the depth must stay within 0.6 to 1.4 and come within 0.02 of both ends.
    EXPECT_GE (lowest, 0.6f);
    EXPECT_LE (highest, 1.4f);
    EXPECT_LT (lowest, 0.62f);
    EXPECT_GT (highest, 1.38f);
}

TEST (TriggerValues, ProbabilityZeroNeverFires)
{
    juce::Random random (5);
    for (int i = 0; i < 1000; ++i)
        ASSERT_FALSE (computeTriggerValues (hit (1.0f, 1.0f, 0.5f), { 0.0f, 0.0f, 0.0f }, random).fires);
}
