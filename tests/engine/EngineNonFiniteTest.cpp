// Non-finite input samples (a broken upstream plug-in, a host bug) must enter the chain as silence, so
// that they cannot poison the detector, the filters or the reverb for the rest of the session.
#include "engine/EngineHarness.h"
#include "support/DrumLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/** The loop with a burst of NaN and both infinities written over [start, start + length) of every
    channel; `replacement` is the same loop with zeros there. */
void insertBurst (ChannelSignal& poisoned, ChannelSignal& replacement, size_t start, size_t length)
{
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::signaling_NaN() };
    for (size_t ch = 0; ch < poisoned.size(); ++ch)
        for (size_t i = start; i < start + length; ++i)
        {
            poisoned[ch][i] = values[(i + ch) % 4];
            replacement[ch][i] = 0.0f;
        }
}

struct Case
{
    const char* name;
    int channels;
    int block;
    bool bypassed;
};

class NonFiniteInput : public testing::TestWithParam<Case>
{
};

TEST_P (NonFiniteInput, BehavesLikeSilence)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "hydrogen-drumkits is not installed";
    const auto& c = GetParam();
    const double rate = 48000.0;
    const auto loop = DrumLoop::rockPattern (rate, 3.0);
    ChannelSignal poisoned = loop.channels();
    poisoned.resize ((size_t) c.channels);
    ChannelSignal silenced = poisoned;
    // One burst over the start of the first hit after one second, one short enough to sit inside a block.
    const auto hitAfterOneSecond = std::find_if (loop.hits.begin(), loop.hits.end(), [rate] (const auto& hit) { return hit.position >= (int) rate; });
    ASSERT_NE (hitAfterOneSecond, loop.hits.end());
    insertBurst (poisoned, silenced, (size_t) hitAfterOneSecond->position, 700);
    insertBurst (poisoned, silenced, 100000, 3);

    const auto renderWith = [&] (const ChannelSignal& input) {
        EngineHarness harness (rate, c.channels, c.block);
        harness.parameters.set<SwellParameters::direction> (2.0f);
        harness.bypassed = c.bypassed;
        harness.prepare (EngineHarness::lowLatency);
        return harness.render (input);
    };
    const auto expected = renderWith (silenced);
    const auto actual = renderWith (poisoned);

    for (size_t ch = 0; ch < expected.size(); ++ch)
        for (size_t i = 0; i < expected[ch].size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (actual[ch][i])) << "channel " << ch << " sample " << i;
            ASSERT_EQ (actual[ch][i], expected[ch][i]) << "channel " << ch << " sample " << i;
        }
}

INSTANTIATE_TEST_SUITE_P (Engine, NonFiniteInput,
                          testing::Values (Case { "StereoBlocks512", 2, 512, false }, Case { "MonoBlocks64", 1, 64, false },
                                           Case { "StereoBlocks4096", 2, 4096, false }, Case { "StereoBypassed", 2, 512, true }),
                          [] (const testing::TestParamInfo<Case>& info) { return std::string (info.param.name); });
} // namespace
