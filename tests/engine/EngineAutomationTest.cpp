#include "engine/EngineHarness.h"
#include "support/DrumLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

/* A host automates "outputGain", "rsMix" and "vsMix" by changing them between blocks. The change
   glides linearly across the block in which it arrives, from the value the previous block used; the
   blocks before and after sound exactly as steady settings do. */

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int latency = 12000; // "Low (250 ms)"

/** Renders `input` with `parameter` at `before` up to block `stepBlock` (never, when negative) and at
    `after` from there on. Both modules play at full band, so no filter carries a mix into later
    blocks. */
ChannelSignal renderWithStep (const ChannelSignal& input, SnapshotEntry parameter, float before, float after, int stepBlock)
{
    EngineHarness h (rate, 2, block);
    h.parameters.set<TriggerParameters::threshold> (-30.0f);
    h.parameters.set<SwellParameters::direction> (2.0f);      // risers and tails: swell audio around every hit
    h.parameters.set<ShapeParameters::templateChoice> (1.0f); // "Pump"
    h.parameters.set<ShapeParameters::length> (400.0f);
    h.parameters[parameter.position] = before;
    h.prepare (EngineHarness::lowLatency);
    if (stepBlock < 0)
        return h.render (input);

    const auto split = (std::ptrdiff_t) stepBlock * block;
    ChannelSignal first, second;
    for (const auto& channel : input)
    {
        first.emplace_back (channel.begin(), channel.begin() + split);
        second.emplace_back (channel.begin() + split, channel.end());
    }
    auto output = h.render (first);
    h.parameters[parameter.position] = after;
    const auto rest = h.render (second);
    for (size_t ch = 0; ch < output.size(); ++ch)
        output[ch].insert (output[ch].end(), rest[ch].begin(), rest[ch].end());
    return output;
}

/** The block after the look-ahead in which `a` and `b` differ most. */
int loudestDifferenceBlock (const ChannelSignal& a, const ChannelSignal& b)
{
    int chosen = -1;
    float largest = 0.0f;
    for (size_t start = latency; start + block <= a[0].size(); start += block)
        for (size_t ch = 0; ch < a.size(); ++ch)
            for (size_t i = start; i < start + block; ++i)
                if (std::abs (a[ch][i] - b[ch][i]) > largest)
                {
                    largest = std::abs (a[ch][i] - b[ch][i]);
                    chosen = (int) (start / block);
                }
    return chosen;
}
} // namespace

// Within the step's block the output moves from the old setting's output to the new one's by 1/512
// of the way per sample; before it, it is the old setting's output and after it the new one's, bit
// for bit. Steps down to 0 switch the module off from the next block on.
TEST (EngineAutomation, StepGlidesAcrossItsBlockFromThePreviousValue)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "hydrogen-drumkits is not installed";
    const auto input = DrumLoop::rockPattern (rate, 2.5).channels();

    const auto outputGain = SnapshotEntry::of<ProcessorParameters::outputGain>();
    const auto swellMix = SnapshotEntry::of<SwellParameters::mix>(), shapeMix = SnapshotEntry::of<ShapeParameters::mix>();
    const struct
    {
        SnapshotEntry parameter;
        float from, to;
    } cases[] = {
        { outputGain, 0.0f, -12.0f }, { outputGain, -6.0f, 12.0f }, { swellMix, 0.2f, 1.0f },
        { swellMix, 0.8f, 0.0f },     { shapeMix, 1.0f, 0.3f },     { shapeMix, 0.9f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.parameter.id << " from " << c.from << " to " << c.to);
        const auto steadyFrom = renderWithStep (input, c.parameter, c.from, c.from, -1);
        const auto steadyTo = renderWithStep (input, c.parameter, c.to, c.to, -1);
        const int stepBlock = loudestDifferenceBlock (steadyFrom, steadyTo);
        ASSERT_GT (stepBlock, 0);
        const auto stepped = renderWithStep (input, c.parameter, c.from, c.to, stepBlock);

        const size_t rampStart = (size_t) stepBlock * block, rampEnd = rampStart + block;
        float audible = 0.0f;
        for (size_t ch = 0; ch < stepped.size(); ++ch)
        {
            for (size_t i = 0; i < stepped[ch].size(); ++i)
            {
                const float a = steadyFrom[ch][i], b = steadyTo[ch][i];
                if (i < rampStart)
                    ASSERT_EQ (stepped[ch][i], a) << "before the step, sample " << i;
                else if (i >= rampEnd)
                    ASSERT_EQ (stepped[ch][i], b) << "after the step's block, sample " << i;
                else
                {
                    const double along = (double) (i - rampStart) / block;
                    const double expected = a + along * (b - a);
                    ASSERT_NEAR (stepped[ch][i], expected, 1.0e-5 * (1.0 + std::abs (a) + std::abs (b))) << "sample " << i - rampStart << " of the step's block";
                    audible = std::max (audible, std::abs (b - a));
                }
            }
        }
        EXPECT_GT (audible, 0.01f) << "the step's block does not hear the change";
    }
}

// As a listener hears it: a 12 dB step on a steady signal, no module acting, moves the
// output by at most one ramp step from one sample to the next.
TEST (EngineAutomation, OutputGainStepHasNoJumpLargerThanTheRampStep)
{
    EngineHarness h (rate, 2, block);
    h.makeDryOnly();
    h.prepare (EngineHarness::lowLatency);
    const std::vector<float> steady ((size_t) latency + 4 * block, 0.25f);
    auto output = h.renderMono (steady)[0];
    h.parameters.set<ProcessorParameters::outputGain> (12.0f);
    const auto louder = h.renderMono (std::vector<float> (2 * block, 0.25f))[0];
    output.insert (output.end(), louder.begin(), louder.end());

    const float gain = std::pow (10.0f, 12.0f / 20.0f);
    const float rampStep = 0.25f * (gain - 1.0f) / block;
    float largestJump = 0.0f;
    for (size_t i = latency + 1; i < output.size(); ++i)
        largestJump = std::max (largestJump, std::abs (output[i] - output[i - 1]));
    EXPECT_LE (largestJump, rampStep * 1.001f);
    EXPECT_NEAR (output.back(), 0.25f * gain, 1.0e-6f);
}
