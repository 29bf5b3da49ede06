// The look-ahead delay the whole chain plays through: the dry path, bypass, and whatever blocks a
// host hands over.
#include "engine/EngineHarness.h"
#include "support/DrumLoop.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

using namespace TestSignals;

namespace
{
/** Renders like EngineHarness::render, but from channels that lie one after the other in one
    allocation, each starting `offset` floats past an aligned address, as a host's buffers may. */
ChannelSignal renderFromHostMemory (EngineHarness& h, const ChannelSignal& input, int block, int offset)
{
    const int length = (int) input[0].size();
    const int stride = block + 16;
    ChannelSignal output (input.size(), std::vector<float> ((size_t) length));
    juce::HeapBlock<float> memory ((size_t) (stride * (int) input.size()), true);
    std::vector<float*> channels;
    for (int ch = 0; ch < (int) input.size(); ++ch)
        channels.push_back (memory.get() + ch * stride + offset);
    for (int start = 0; start < length; start += block)
    {
        const int n = juce::jmin (block, length - start);
        for (size_t ch = 0; ch < input.size(); ++ch)
            std::copy (input[ch].begin() + start, input[ch].begin() + start + n, channels[ch]);
        juce::AudioBuffer<float> buffer (channels.data(), (int) channels.size(), n);
        h.process (buffer);
        for (size_t ch = 0; ch < input.size(); ++ch)
            std::copy (channels[ch], channels[ch] + n, output[ch].begin() + start);
    }
    return output;
}
} // namespace

TEST (EngineDelay, DryPathIsDelayedByTheLatencyForAnyBlockSize)
{
    for (int block : { 1, 17, 512, 13000 })
    {
        EngineHarness h (48000.0, 2, block);
        h.makeDryOnly();
        h.prepare (EngineHarness::lowLatency);
        const auto out = h.renderMono (impulseAt (30000, 0), block);
        EXPECT_EQ (firstNonZero (out[0]), 12000) << "block " << block;
        EXPECT_EQ (firstNonZero (out[1]), 12000) << "block " << block;
        EXPECT_FLOAT_EQ (out[0][12000], 1.0f);
    }
}

TEST (EngineDelay, PrepareAgainStartsFromSilence)
{
    EngineHarness h;
    h.makeDryOnly();
    h.prepare (EngineHarness::lowLatency);
    h.renderMono (std::vector<float> (6000, 0.5f));
    h.prepare (EngineHarness::lowLatency); // a host re-preparing without releasing
    const auto out = h.renderMono (std::vector<float> (12000, 0.0f));
    EXPECT_EQ (firstNonZero (out[0]), -1);
}

TEST (EngineDelay, ResetSilencesTheDelayLine)
{
    EngineHarness h;
    h.makeDryOnly();
    h.prepare (EngineHarness::lowLatency);
    // Two seconds fill the whole ring (1.5 s and its headroom), so that a reset that only moved the
    // write position would still play some of it.
    h.renderMono (std::vector<float> (96000, 0.5f));
    h.engine.reset();
    const auto out = h.renderMono (std::vector<float> (12000, 0.0f));
    EXPECT_EQ (firstNonZero (out[0]), -1);
}

TEST (EngineDelay, LatencySwitchShortensTheDelayWithoutClearing)
{
    EngineHarness h (48000.0, 1, 512);
    h.makeDryOnly();
    h.prepare(); // High: 72000
    std::vector<float> ramp (80000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) (i + 1);
    h.renderMono (std::vector<float> (ramp.begin(), ramp.begin() + 40960));
    h.engine.setLatency (VeskEngine::lookaheadFor (EngineHarness::lowLatency, h.sampleRate));
    const auto out = h.renderMono (std::vector<float> (ramp.begin() + 40960, ramp.end()));
    // The first block after the switch already reads 12000 samples back.
    EXPECT_FLOAT_EQ (out[0][0], ramp[40960 - 12000]);
}

TEST (EngineDelay, BypassDelaysTheDrySignalAndFreezesEverythingElse)
{
    EngineHarness h;
    h.parameters.set<ProcessorParameters::outputGain> (-12.0f);
    h.bypassed = true;
    h.prepare (EngineHarness::lowLatency);

    std::vector<float> noise (30000);
    juce::Random random (7);
    for (auto& x : noise)
        x = random.nextFloat() * 2.0f - 1.0f;
    noise[0] = 1.0f;

    const auto out = h.renderMono (noise, 333);
    for (int i = 12000; i < 30000; ++i)
        ASSERT_FLOAT_EQ (out[0][(size_t) i], noise[(size_t) (i - 12000)]) << i;
    EXPECT_EQ (h.telemetry().inputLevel.load(), 0.0f);
    EXPECT_EQ (h.telemetry().outputLevel.load(), 0.0f);
    EXPECT_EQ (h.telemetry().onsetCount.load(), 0);
}

// Each channel is delayed on its own: none comes out early or in another's place.
TEST (EngineDelay, EveryChannelIsDelayedApart)
{
    for (int channels : { 1, 2 })
    {
        EngineHarness h (48000.0, channels);
        h.makeDryOnly();
        h.prepare (EngineHarness::lowLatency);
        ChannelSignal input;
        for (int ch = 0; ch < channels; ++ch)
            input.push_back (impulseAt (12600, 100 * ch, 0.5f + 0.25f * (float) ch));
        const auto out = h.render (input);
        for (int ch = 0; ch < channels; ++ch)
        {
            for (size_t i = 0; i < out[(size_t) ch].size(); ++i)
                ASSERT_EQ (out[(size_t) ch][i], i == (size_t) (12000 + 100 * ch) ? input[(size_t) ch][(size_t) (100 * ch)] : 0.0f)
                    << channels << " channels, channel " << ch << ", sample " << i;
        }
    }
}

// The longest look-ahead at the highest rate, in blocks far longer than the stack scratch.
TEST (EngineDelay, LongBlocksAtTheLongestLookaheadPassIntact)
{
    constexpr int block = 20000;
    EngineHarness h (192000.0, 2, block);
    h.makeDryOnly();
    h.prepare(); // "High": 1.5 s
    const int latency = h.telemetry().latencySamples.load();
    ASSERT_EQ (latency, 288000);

    std::vector<float> noise ((size_t) (latency + 3 * block));
    juce::Random random (11);
    for (auto& x : noise)
        x = random.nextFloat() * 2.0f - 1.0f;
    const auto out = h.render ({ noise, std::vector<float> (noise.rbegin(), noise.rend()) }, block);
    for (size_t i = (size_t) latency; i < noise.size(); ++i)
    {
        ASSERT_EQ (out[0][i], noise[i - (size_t) latency]) << i;
        ASSERT_EQ (out[1][i], noise[noise.size() - 1 - (i - (size_t) latency)]) << i;
    }
}

TEST (EngineDelay, EmptyBlocksAndChannelLessBuffersAreHarmless)
{
    EngineHarness h;
    h.prepare();
    juce::AudioBuffer<float> empty (2, 0);
    h.process (empty);
    juce::AudioBuffer<float> noChannels (0, 64);
    h.process (noChannels);
    EXPECT_EQ (h.telemetry().onsetCount.load(), 0);
}

// A block without channels still lasts its samples: what went in before it comes out that much sooner.
TEST (EngineDelay, ChannelLessBlocksMoveTimeOn)
{
    EngineHarness h;
    h.makeDryOnly();
    h.prepare (EngineHarness::lowLatency);
    h.renderMono (impulseAt (100, 0));
    juce::AudioBuffer<float> empty (2, 0);
    h.process (empty);
    juce::AudioBuffer<float> noChannels (0, 64);
    h.process (noChannels);
    const auto out = h.renderMono (std::vector<float> (12000, 0.0f));
    EXPECT_EQ (firstNonZero (out[0]), 12000 - 100 - 64);
}

TEST (EngineDelay, OutputDoesNotDependOnWhereTheHostsBuffersLie)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "drum kit not installed";

    struct Case
    {
        double rate;
        int block;
        float engine;
    };
    for (const auto& c : { Case { 96000.0, 64, 0.0f }, Case { 44100.0, 1000, 1.0f }, Case { 48000.0, 256, 1.0f } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, blocks of " << c.block << ", engine " << c.engine);
        const auto loop = DrumLoop::rockPattern (c.rate, 3.0).channels();
        ChannelSignal outputs[2];
        for (int offset : { 0, 1 })
        {
            EngineHarness h (c.rate, 2, c.block);
            h.parameters.set<SwellParameters::mode> (c.engine);
            h.parameters.set<SwellParameters::direction> (2.0f); // risers and tails
            h.prepare (EngineHarness::lowLatency);
            outputs[offset] = offset == 0 ? h.render (loop, c.block) : renderFromHostMemory (h, loop, c.block, offset);
            ASSERT_GT (h.telemetry().swellOnsetCount.load(), 3);
        }
        for (size_t ch = 0; ch < 2; ++ch)
            ASSERT_EQ (outputs[0][ch], outputs[1][ch]) << "channel " << ch;
    }
}
