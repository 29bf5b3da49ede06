// The meters on either side of the chain, and the output gain after it.
#include "engine/EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (EngineOutput, MetersRiseAtOnceAndDecayPerBlock)
{
    EngineHarness h (48000.0, 2, 256);
    h.makeDryOnly();
    h.parameters.set<ProcessorParameters::outputGain> (-6.0f);
    h.prepare (EngineHarness::lowLatency);

    std::vector<float> signal (256, 0.0f);
    signal[10] = -0.8f;
    h.renderMono (signal);
    EXPECT_FLOAT_EQ (h.telemetry().inputLevel.load(), 0.8f);
    EXPECT_FLOAT_EQ (h.telemetry().outputLevel.load(), 0.0f); // the hit is still in the look-ahead

    h.renderMono (std::vector<float> (256, 0.0f));
    EXPECT_FLOAT_EQ (h.telemetry().inputLevel.load(), 0.8f * 0.96f);
}

TEST (EngineOutput, OutputMeterReadsBeforeTheGain)
{
    EngineHarness h (48000.0, 1, 512);
    h.makeDryOnly();
    h.parameters.set<ProcessorParameters::outputGain> (-24.0f);
    h.prepare (EngineHarness::lowLatency);
    // The last block is the first one in which the delayed signal comes out.
    const auto out = h.renderMono (std::vector<float> (12100, 0.5f));
    EXPECT_FLOAT_EQ (h.telemetry().outputLevel.load(), 0.5f);
    EXPECT_NEAR (out[0][12050], 0.5f * std::pow (10.0f, -24.0f * 0.05f), 1e-6f);
}

TEST (EngineOutput, OutputGainAtZeroDbLeavesTheSignalUnchanged)
{
    EngineHarness h (48000.0, 1, 100);
    h.makeDryOnly();
    h.prepare (EngineHarness::lowLatency);
    std::vector<float> signal (13000);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = std::sin ((float) i * 0.01f) * 0.7f;
    const auto out = h.renderMono (signal);
    for (int i = 12000; i < 13000; ++i)
        ASSERT_EQ (out[0][(size_t) i], signal[(size_t) (i - 12000)]);
}
