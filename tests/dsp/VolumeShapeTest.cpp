/*
 * Tests VolumeShape, a module that multiplies audio by a gain envelope started per hit, by driving
 * it through ShapeRig: the rig prepares it at a rate with a fixed seed and pushes a
 * ParameterSnapshot through updateSettings. A test then may swap in a flat table, queues hits with
 * trigger and renders input block by block. Most cases feed a constant level and a flat curve so
 * that each output sample is the applied gain times that level, and shapedSpan reads off where a
 * voice acted. sineOf, rms and plainBand supply test tones, a level measure that skips settling,
 * and a written-out reference for BandFilter.
 */
#include "FlatCurve.h"

#include "dsp/VolumeShape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** A prepared module with its settings, rendering constant or given signals block by block. */
struct ShapeRig
{
    // Prepares first, then seeds, then applies the default snapshot, so a test that never calls
    // apply still runs with default settings and the same random draws on every run.
    explicit ShapeRig (double rate = 48000.0)
    {
        shape.prepare (rate);
        shape.setSeed (3);
        apply();
    }

    // `settings` is a separate copy; changes to it reach the module only when this is called
    // again, which is why each test sets its values and then calls apply.
    void apply() { shape.updateSettings (settings); }

    /** A table of one constant gain, as a drawn flat curve would give. */
    void flatCurve (float gain) { shape.applyPublishedTable (::flatCurve (gain)); }

    // The envelope starts latency + offset samples after the start of the next rendered block, as
    // the start-time test shows for block lengths from 1 to 4096.
    void trigger (int offset, int latency, OnsetRecord onset = {}) { shape.trigger (offset, latency, onset); }

    /** Renders `input` (one vector per channel) through the module in blocks; returns the output. */
    std::vector<std::vector<float>> render (const std::vector<std::vector<float>>& input, int block)
    {
        // Starting from a copy of the input gives the output the right channel count and lengths;
        // every sample is then overwritten block by block.
        auto output = input;
        const int length = (int) input[0].size();
        // The buffer keeps the full block size while the last piece may be shorter, so render is
        // told the sample count n; with length 10600 and block 1000 the loop renders ten blocks of
        // 1000 and one of 600.
        juce::AudioBuffer<float> buffer ((int) input.size(), block);
        // Per-sample scratch handed to render; the rig never reads what is written into it.
        std::vector<float> gain ((size_t) block);
        for (int start = 0; start < length; start += block)
        {
            const int n = std::min (block, length - start);
            for (size_t ch = 0; ch < input.size(); ++ch)
                buffer.copyFrom ((int) ch, 0, input[ch].data() + start, n);
            shape.render (buffer, n, gain.data());
            for (size_t ch = 0; ch < input.size(); ++ch)
                std::copy (buffer.getReadPointer ((int) ch), buffer.getReadPointer ((int) ch) + n, output[ch].begin() + start);
        }
        return output;
    }

    /** Mono constant level; the output is the applied gain times the level. */
    std::vector<float> renderConstant (int length, int block = 512, float level = 1.0f)
    {
        // With level 1 the returned samples are the gain values themselves, which is what
        // shapedSpan and the exact comparisons rely on.
        return render ({ std::vector<float> ((size_t) length, level) }, block)[0];
    }

    VolumeShape shape;
    ParameterSnapshot settings;
};

/** Index range [first, last] of the samples that differ from `unity`, or {-1, -1}. */
std::pair<int, int> shapedSpan (const std::vector<float>& output, float unity = 1.0f)
{
    // Uses exact inequality, so only samples left precisely at unity count as untouched; a gain of
    // 0.99999 still marks the sample as shaped.
    int first = -1, last = -1;
    for (int i = 0; i < (int) output.size(); ++i)
        if (output[(size_t) i] != unity)
        {
            if (first < 0)
                first = i;
            last = i;
        }
    return { first, last };
}

OnsetRecord onsetWith (float brightness)
{
    OnsetRecord onset;
    onset.brightness = brightness;
    return onset;
}

// Skips the first `from` samples so filter settling is left out; `from` must be below the signal's
// size or the division is by zero.
double rms (const std::vector<float>& signal, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < signal.size(); ++i)
        sum += (double) signal[i] * signal[i];
    return std::sqrt (sum / (double) (signal.size() - from));
}

/** The band filter written out: a one-pole lowpass at the upper edge, another at the lower edge fed
    by it, and the difference of the two. */
std::vector<float> plainBand (const std::vector<float>& input, double loHz, double hiHz, double rate)
{
    // One-pole coefficient 1 - exp(-2 pi f / rate); at 48 kHz a 1000 Hz edge gives 1 -
    // exp(-0.1309), about 0.123.
    const auto coefficient = [rate] (double hz) { return (float) (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * hz / rate)); };
    const float high = coefficient (hiHz), low = coefficient (loHz);
    float highState = 0.0f, lowState = 0.0f;
    std::vector<float> output;
    for (const float x : input)
    {
        // Upper stage: a lowpass at the high edge that removes content above the band.
        highState += (x - highState) * high;
        // Lower stage, fed by the upper one, keeps only what lies below the low edge, so their
        // difference keeps the band in between.
        lowState += (highState - lowState) * low;
        output.push_back (highState - lowState);
    }
    return output;
}

std::vector<float> sineOf (double frequency, double rate, int length)
{
    std::vector<float> signal ((size_t) length);
    // Starts at phase zero, so each tone begins at 0.0 and two calls with the same arguments give
    // equal vectors.
    for (int i = 0; i < length; ++i)
        signal[(size_t) i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate);
    return signal;
}
} // namespace

TEST (VolumeShape, VoiceLengthFollowsLengthRateAndBrightness)
{
    struct Case
    {
        double rate;
        float lengthMs;
        float dynamics;
        float brightness;
        int samples;
    };
    // Length is lengthMs times rate / 1000, clamped to 50 ms to 2 s and rounded; with dynamics 1
    // the brightness scales it, from 1.4 at brightness 0 to 0.6 at brightness 1, e.g. 9600 times
    // 1.4 gives 13440.
    const Case cases[] = {
        { 48000.0, 200.0f, 0.0f, 0.5f, 9600 },   { 44100.0, 50.0f, 0.0f, 0.5f, 2205 }, { 96000.0, 2000.0f, 0.0f, 0.5f, 192000 },
        { 48000.0, 10.0f, 0.0f, 0.5f, 2400 },    // clamped to 50 ms
        { 48000.0, 5000.0f, 0.0f, 0.5f, 96000 }, // clamped to 2 s
        { 48000.0, 200.0f, 1.0f, 0.0f, 13440 },  // a dull hit lasts 1.4 times as long
        { 48000.0, 200.0f, 1.0f, 1.0f, 5760 },   // a bright one 0.6 times
        { 44100.0, 51.3f, 0.0f, 0.5f, 2262 },    // 2262.33 rounds to the nearest sample
        { 5.0, 50.0f, 0.0f, 0.5f, 1 },           // 0.25 samples: still one
    };
    for (const auto& c : cases)
    {
        ShapeRig rig (c.rate);
        rig.settings.set<ShapeParameters::length> (c.lengthMs);
        rig.settings.set<TriggerParameters::dynamics> (c.dynamics);
        rig.apply();
        // A flat 0.5 curve makes every shaped sample exactly 0.5, so shapedSpan marks the voice's
        // samples and nothing else.
        rig.flatCurve (0.5f);
        rig.trigger (0, 0, onsetWith (c.brightness));
        // The extra 1000 samples let the span's end and the return to unity fall inside the
        // render.
        const auto out = rig.renderConstant (c.samples + 1000, 1000);
        EXPECT_EQ (shapedSpan (out), std::make_pair (0, c.samples - 1)) << c.rate << " Hz, " << c.lengthMs << " ms";
        EXPECT_TRUE (rig.shape.voice (0).isIdle());
    }
}

TEST (VolumeShape, EnvelopeStartsLatencyPlusOffsetAfterTheTriggerBlockStarts)
{
    struct Case
    {
        int offset, latency, block;
    };
    // Blocks of 1 and 7 spread the 1000-sample latency over many blocks, offset 511 in a 512 block
    // is the block's last sample, and 5 + 3 with block 4096 starts inside the first block.
    const Case cases[] = { { 0, 0, 512 }, { 37, 1000, 1 }, { 37, 1000, 7 }, { 300, 12000, 333 }, { 511, 12000, 512 }, { 5, 3, 4096 } };
    for (const auto& c : cases)
    {
        ShapeRig rig;
        rig.settings.set<ShapeParameters::length> (50.0f);
        rig.apply();
        rig.flatCurve (0.5f);
        rig.trigger (c.offset, c.latency);
        const auto out = rig.renderConstant (c.latency + c.offset + 5000, c.block);
        // 50 ms at 48 kHz is 2400 samples, so the span is [start, start + 2399].
        EXPECT_EQ (shapedSpan (out), std::make_pair (c.latency + c.offset, c.latency + c.offset + 2399)) << "block " << c.block;
    }
}

TEST (VolumeShape, DuckReachesAboutMinus112DbHalfwayAndEndsAtUnity)
{
    ShapeRig rig; // template 0 "Duck", 200 ms, intensity 1, mix 1
    rig.trigger (0, 0);
    const auto out = rig.renderConstant (12000, 480);

    // Halfway, the read position 0.5 times 1023 lies between entries 511 and 512, and cos(2 pi *
    // 512/1023) equals cos(2 pi * 511/1023), so interpolation returns that one value.
    const float tableMinimum = 0.5f * std::cos (6.2831855f * (511.0f / 1023.0f)) + 0.5f;
    EXPECT_NEAR (out[4800], tableMinimum, 5e-8f); // float rounding of the cosine near -1
    EXPECT_NEAR (out[4800], 0.0000024f, 0.0000002f);
    EXPECT_EQ (out[0], 1.0f);
    EXPECT_GT (out[9599], 0.9999f);
    EXPECT_LT (out[9599], 1.0f); // the last sample reads t = 9599 / 9600, not 1
    EXPECT_EQ (out[9600], 1.0f);
    // Checks the curve falls before the middle and rises after it, not only its end points.
    EXPECT_LT (out[2400], out[1200]);
    EXPECT_GT (out[7200], out[6000]);
}

TEST (VolumeShape, MixIntensityAndDepthScaleTheGain)
{
    struct Case
    {
        float mix, intensity, strength, expected;
    };
    // The cases fit gain = 1 - mix * intensity * strength * (1 - curve); with mix 0.25 and
    // intensity 0.5 that is 1 - 0.25 * 0.5 * 0.5 = 0.9375.
    const Case cases[] = {
        { 1.0f, 1.0f, 1.0f, 0.5f },     { 0.5f, 1.0f, 1.0f, 0.75f }, // half dry, half shaped
        { 1.0f, 0.5f, 1.0f, 0.75f },                                 // half the curve's excursion
        { 1.0f, 1.0f, 0.5f, 0.75f },                                 // a half-strength hit
        { 0.25f, 0.5f, 1.0f, 0.9375f }, { 0.0f, 1.0f, 1.0f, 1.0f },  // mix 0: untouched
        { 0.00009f, 1.0f, 1.0f, 1.0f },                              // below the silent-mix limit: untouched
    };
    for (const auto& c : cases)
    {
        ShapeRig rig;
        rig.settings.set<ShapeParameters::mix> (c.mix);
        rig.settings.set<ShapeParameters::intensity> (c.intensity);
        rig.apply();
        rig.flatCurve (0.5f);
        OnsetRecord onset;
        onset.strength = c.strength;
        rig.trigger (0, 0, onset);
        // Level 0.8 in blocks of 100; sample 500 lies well inside the default 9600-sample voice.
        const auto out = rig.renderConstant (1000, 100, 0.8f);
        EXPECT_FLOAT_EQ (out[500], 0.8f * c.expected) << "mix " << c.mix << ", intensity " << c.intensity;
    }
}

TEST (VolumeShape, MixZeroPassesTheInputUnchangedWhileVoicesRun)
{
    // loHz 20 keeps full band and 300 switches to band mode, so mix 0 must leave the input bit for
    // bit equal along both paths.
    for (float loHz : { 20.0f, 300.0f }) // full band and band mode
    {
        ShapeRig rig;
        rig.settings.set<ShapeParameters::mix> (0.0f);
        rig.settings.set<ShapeParameters::loHz> (loHz);
        rig.apply();
        for (int i = 0; i < 10; ++i)
            rig.trigger (i * 100, 0);
        const auto input = sineOf (440.0, 48000.0, 20000);
        EXPECT_EQ (rig.render ({ input }, 256)[0], input) << loHz;
    }
}

// The first voice covers 0 to 2399 and the second 1000 to 3399; where both run, their gains
// multiply to 0.25.
TEST (VolumeShape, OverlappingVoicesMultiply)
{
    ShapeRig rig;
    rig.settings.set<ShapeParameters::length> (50.0f); // 2400 samples
    rig.apply();
    rig.flatCurve (0.5f);
    rig.trigger (0, 0);
    rig.trigger (1000, 0);
    const auto out = rig.renderConstant (4000, 512);
    EXPECT_EQ (out[999], 0.5f);
    EXPECT_EQ (out[1000], 0.25f);
    EXPECT_EQ (out[2399], 0.25f);
    EXPECT_EQ (out[2400], 0.5f);
    EXPECT_EQ (out[3399], 0.5f);
    EXPECT_EQ (out[3400], 1.0f);
}

TEST (VolumeShape, DepthAboveOneDrivesTheGainNegative)
{
    ShapeRig rig; // "Duck"
    rig.settings.set<TriggerParameters::mutation> (1.0f);
    rig.apply();
    // With mutation at 1 the depth is random, so the module is reset and the hit drawn again, at
    // most 100 times, until a depth above 1.2 comes up.
    for (int attempt = 0; attempt < 100 && rig.shape.voice (0).depth <= 1.2f; ++attempt)
    {
        rig.shape.reset();
        rig.trigger (0, 0);
    }
    const float depth = rig.shape.voice (0).depth;
    ASSERT_GT (depth, 1.2f);
    ASSERT_LE (depth, 1.4f);
    const auto out = rig.renderConstant (9600, 512);
    // At the Duck's middle the curve is near 0, so the gain is close to 1 - depth and, with depth
    // above 1.2, below zero.
    EXPECT_NEAR (out[4800], 1.0f - depth, 0.001f); // no clamp
}

TEST (VolumeShape, BandModeSwitchesOutside25HzTo19kHz)
{
    struct Case
    {
        float lo, hi;
        bool limited;
    };
    // Band mode turns on when lo is above 25 Hz or hi is below 19 kHz; the swapped pair 20000 and
    // 20 still counts as full band, so the cases do not depend on edge order.
    const Case cases[] = {
        { 20.0f, 20000.0f, false }, { 30.0f, 20000.0f, true }, { 20.0f, 18000.0f, true },  { 25.0f, 19000.0f, false },
        { 25.5f, 20000.0f, true },  { 20.0f, 18999.0f, true }, { 20000.0f, 20.0f, false }, { 18000.0f, 20.0f, true },
    };
    for (const auto& c : cases)
    {
        ShapeRig rig;
        rig.settings.set<ShapeParameters::loHz> (c.lo);
        rig.settings.set<ShapeParameters::hiHz> (c.hi);
        rig.apply();
        EXPECT_EQ (rig.shape.isBandLimited(), c.limited) << c.lo << "-" << c.hi;
    }
}

TEST (VolumeShape, BandModeShapesOnlyTheTargetBand)
{
    const double rate = 48000.0;
    struct Case
    {
        float lo, hi;
        double frequency;
        double minGain, maxGain;
    };
    // Curve 0 with a 2000 ms voice silences the targeted content for the whole render; the first
    // 4800 samples are left out of the level comparison.
    const Case cases[] = {
        { 2000.0f, 10000.0f, 50.0, 0.98, 1.02 },  // below the band: passes
        { 2000.0f, 10000.0f, 5000.0, 0.0, 0.35 }, // inside: mostly silenced (first-order slopes)
        { 20.0f, 20000.0f, 50.0, 0.0, 0.0 },      // full band: everything silenced
        { 20.0f, 20000.0f, 5000.0, 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        ShapeRig rig (rate);
        rig.settings.set<ShapeParameters::length> (2000.0f);
        rig.settings.set<ShapeParameters::loHz> (c.lo);
        rig.settings.set<ShapeParameters::hiHz> (c.hi);
        rig.apply();
        rig.flatCurve (0.0f);
        rig.trigger (0, 0);
        const auto input = sineOf (c.frequency, rate, 48000);
        const auto out = rig.render ({ input }, 480)[0];
        const double gain = rms (out, 4800) / rms (input, 4800);
        EXPECT_GE (gain, c.minGain) << c.frequency << " Hz in " << c.lo << "-" << c.hi;
        EXPECT_LE (gain, c.maxGain) << c.frequency << " Hz in " << c.lo << "-" << c.hi;
    }
}

TEST (VolumeShape, CurveIsReadWithLinearInterpolation)
{
    ShapeRig rig;
    CurveTableHandover::Published ramp; // interpolation reproduces it exactly
    // Entry i holds i, so a linear read at voice position p gives p / 9600 * 1023, e.g. 4801 gives
    // about 511.61.
    for (size_t i = 0; i < ramp.table.size(); ++i)
        ramp.table[i] = (float) i;
    rig.shape.applyPublishedTable (ramp);
    rig.trigger (0, 0);
    const auto out = rig.renderConstant (9600, 512);
    for (int position : { 1, 7, 4801, 9599 })
        EXPECT_NEAR (out[(size_t) position], (float) position / 9600.0f * 1023.0f, 0.001f) << position;
}

TEST (VolumeShape, BandModeMixBlendsLinearly)
{
    auto renderAtMix = [] (float mix)
    {
        ShapeRig rig;
        rig.settings.set<ShapeParameters::mix> (mix);
        rig.settings.set<ShapeParameters::loHz> (300.0f);
        rig.settings.set<ShapeParameters::hiHz> (3000.0f);
        rig.apply();
        rig.flatCurve (0.2f);
        rig.trigger (0, 0);
        return rig.render ({ sineOf (1000.0, 48000.0, 4800) }, 480)[0];
    };
    const auto input = sineOf (1000.0, 48000.0, 4800);
    const auto full = renderAtMix (1.0f);
    const auto half = renderAtMix (0.5f);
    // Ensures full mix really cuts the tone, so the blend check below is not comparing near-equal
    // signals.
    ASSERT_LT (rms (full, 480), 0.5 * rms (input, 480));
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (half[i], 0.5f * (input[i] + full[i]), 1e-6f) << i;
}

TEST (VolumeShape, EachChannelHasItsOwnBandFilterMemory)
{
    ShapeRig rig;
    rig.settings.set<ShapeParameters::loHz> (500.0f);
    rig.settings.set<ShapeParameters::hiHz> (5000.0f);
    rig.settings.set<ShapeParameters::length> (2000.0f);
    rig.apply();
    rig.flatCurve (0.0f);
    rig.trigger (0, 0);
    const std::vector<float> silence (9600, 0.0f);
    const auto out = rig.render ({ silence, sineOf (1000.0, 48000.0, 9600) }, 512);
    // The left channel is silent, so any non-zero sample there could only come from the right
    // channel's filter state.
    EXPECT_EQ (out[0], silence) << "the right channel's filter state must not leak into the left";
    EXPECT_LT (rms (out[1], 2000), 0.5);
}

TEST (VolumeShape, BandFilterCutoffsStayWithin5HzAnd049TimesTheRate)
{
    struct Case
    {
        float lo, hi;
        double heardLo, heardHi;
    };
    // Edges are clamped between 5 Hz and 0.49 times the rate, 23520 Hz at 48 kHz: 0 and -40 become
    // 5, 30000 and 24000 become 23520.
    const Case cases[] = {
        { 100.0f, 1000.0f, 100.0, 1000.0 }, { 0.0f, 30000.0f, 5.0, 23520.0 }, { -40.0f, 23520.0f, 5.0, 23520.0 },
        { 5.0f, 24000.0f, 5.0, 23520.0 },   { 4.0f, 23000.0f, 5.0, 23000.0 },
    };
    std::vector<float> noise (4800);
    // Fixed seed, so the noise and the bit-exact comparison repeat on every run.
    juce::Random random (5);
    for (auto& x : noise)
        x = 2.0f * random.nextFloat() - 1.0f;
    for (const auto& c : cases)
    {
        BandFilter filter;
        filter.prepare (48000.0);
        filter.setBand (c.lo, c.hi);
        std::vector<float> band;
        for (const float x : noise)
            band.push_back (filter.process (x));
        // Exact equality with plainBand, so the filter must use the same coefficients and the same
        // order of steps.
        EXPECT_EQ (band, plainBand (noise, c.heardLo, c.heardHi, 48000.0)) << c.lo << " to " << c.hi;
    }

    // A constant settles to no band content: the lower stage catches up with the upper one.
    BandFilter filter;
    filter.prepare (48000.0);
    filter.setBand (100.0f, 1000.0f);
    float band = 1.0f;
    for (int i = 0; i < 48000; ++i)
        band = filter.process (1.0f);
    EXPECT_NEAR (band, 0.0f, 1e-4f);
}

TEST (VolumeShape, ThirtyThirdHitStealsTheSlotWithTheMostRemainingTime)
{
    // All pending, the later the hit the longer it waits: the newest hit's slot goes.
    {
        ShapeRig rig;
        // All 32 slots wait, slot i with 1000 + i; the new hit's 200 + 50 = 250 replaces slot 31,
        // which waits 1031, and the started count still reaches 33.
        for (int i = 0; i < 32; ++i)
            rig.trigger (i, 1000);
        rig.trigger (200, 50);
        EXPECT_EQ (rig.shape.voice (31).startDelay, 250);
        EXPECT_EQ (rig.shape.voice (30).startDelay, 1030);
        EXPECT_EQ (rig.shape.voicesStarted(), 33);
    }
    // Equal waits: the lowest index.
    {
        ShapeRig rig;
        for (int i = 0; i < 32; ++i)
            rig.trigger (0, 1000);
        rig.trigger (7, 0);
        EXPECT_EQ (rig.shape.voice (0).startDelay, 7);
        EXPECT_EQ (rig.shape.voice (1).startDelay, 1000);
    }
    // A long sounding voice outlasts every waiting one.
    {
        ShapeRig rig;
        rig.settings.set<ShapeParameters::length> (2000.0f);
        rig.apply();
        // Slot 0 sounds for 2000 ms, 96000 samples; after 100 rendered ones its remaining time
        // exceeds every 1000-sample wait, so it is stolen and restarts with delay 3 + 5 = 8 and
        // the current 2400-sample length.
        rig.trigger (0, 0);
        rig.renderConstant (100);
        rig.settings.set<ShapeParameters::length> (50.0f);
        rig.apply();
        for (int i = 1; i < 32; ++i)
            rig.trigger (0, 1000);
        ASSERT_TRUE (rig.shape.voice (0).active);
        rig.trigger (3, 5);
        EXPECT_FALSE (rig.shape.voice (0).active);
        EXPECT_EQ (rig.shape.voice (0).startDelay, 8);
        EXPECT_EQ (rig.shape.voice (0).position, 0);
        EXPECT_EQ (rig.shape.voice (0).length, 2400);
    }
    // A freed slot is reused before anything is stolen.
    {
        ShapeRig rig;
        rig.settings.set<ShapeParameters::length> (50.0f);
        rig.apply();
        rig.trigger (0, 0); // slot 0 ends after 2400 samples
        for (int i = 1; i < 32; ++i)
            rig.trigger (0, 100000);
        // After 2400 samples slot 0 is idle and every waiting slot's delay has shrunk by 2400, so
        // slot 31 holds 100000 - 2400 untouched.
        rig.renderConstant (2400);
        ASSERT_TRUE (rig.shape.voice (0).isIdle());
        rig.trigger (0, 10);
        EXPECT_EQ (rig.shape.voice (0).startDelay, 10);
        EXPECT_EQ (rig.shape.voice (31).startDelay, 100000 - 2400);
    }
}

TEST (VolumeShape, SilencedModuleKillsSoundingVoicesAndDropsWaitingOnesWhoseTimePasses)
{
    // A mix dropping to 0 first fades the shaping out across one block, and a mix coming back fades
    // it in; switching the module off or on acts at once. A waiting voice whose start comes while the
    // module is silent is dropped (it would otherwise play late, whenever the module is heard again);
    // one still ahead keeps its place in time.
    struct Case
    {
        const char* name;
        bool enabled;
        float mix;
        int fadeLength;
    };
    // Disabling acts at once, so its fade length is 0; mix 0 fades across the next block, here one
    // block of 100 samples.
    for (const auto& c : { Case { "disabled", false, 1.0f, 0 }, Case { "mix 0", true, 0.0f, 100 } })
    {
        ShapeRig rig;
        rig.flatCurve (0.5f);
        rig.trigger (0, 0);
        rig.trigger (0, 1000);
        rig.trigger (0, 8000);
        rig.renderConstant (100);
        ASSERT_TRUE (rig.shape.voice (0).active);

        rig.settings.set<ShapeParameters::enable> (c.enabled ? 1.0f : 0.0f);
        rig.settings.set<ShapeParameters::mix> (c.mix);
        rig.apply();
        if (c.fadeLength > 0)
        {
            const auto faded = rig.renderConstant (c.fadeLength);
            for (int i = 0; i < c.fadeLength; ++i) // the flat curve's 0.5, less of it on every sample
                ASSERT_FLOAT_EQ (faded[(size_t) i], 0.5f + 0.5f * (float) i / (float) c.fadeLength) << c.name << ", sample " << i;
            EXPECT_TRUE (rig.shape.voice (0).active) << c.name;
        }
        const auto silenced = rig.renderConstant (300);
        EXPECT_EQ (shapedSpan (silenced).first, -1) << c.name << ": the buffer is not touched";
        EXPECT_TRUE (rig.shape.voice (0).isIdle()) << c.name;
        // Slot 1 waited 1000; 100, the fade and 300 samples later it has 600 - fade left.
        EXPECT_EQ (rig.shape.voice (1).startDelay, 600 - c.fadeLength) << c.name;

        rig.renderConstant (1000);
        EXPECT_TRUE (rig.shape.voice (1).isIdle()) << c.name << ": its start came while the module was silent";
        // Slot 2 waited 8000; after 100 + fade + 300 + 1000 samples it has 6600 - fade left.
        EXPECT_EQ (rig.shape.voice (2).startDelay, 6600 - c.fadeLength) << c.name << ": still ahead, it keeps its place";

        rig.settings.set<ShapeParameters::enable> (1.0f);
        rig.settings.set<ShapeParameters::mix> (1.0f);
        rig.apply();
        const auto resumed = rig.renderConstant (20000, 700);
        // Only slot 2 plays on resuming, starting at 6600 - fade and lasting the default 9600
        // samples.
        EXPECT_EQ (shapedSpan (resumed), std::make_pair (6600 - c.fadeLength, 6600 - c.fadeLength + 9599)) << c.name << ": only the voice still ahead plays, on time";
    }
}

TEST (VolumeShape, HitsWhileDisabledStartNothing)
{
    ShapeRig rig;
    rig.settings.set<ShapeParameters::enable> (0.0f);
    rig.apply();
    // Snapshot of the random state, compared after the hit to show a disabled trigger draws
    // nothing.
    const auto stateBefore = rig.shape.randomState();
    rig.trigger (0, 0);
    EXPECT_EQ (rig.shape.voicesStarted(), 0);
    EXPECT_TRUE (rig.shape.voice (0).isIdle());
    EXPECT_EQ (rig.shape.randomState(), stateBefore) << "no roll is drawn for a disabled module";
}

TEST (VolumeShape, ProbabilityZeroStartsNoVoices)
{
    ShapeRig rig;
    rig.settings.set<TriggerParameters::probability> (0.0f);
    rig.apply();
    // 50 hits, more than the slot count, yet none starts a voice or fills a slot.
    for (int i = 0; i < 50; ++i)
        rig.trigger (i, 0);
    EXPECT_EQ (rig.shape.voicesStarted(), 0);
    for (int slot = 0; slot < VolumeShape::maxVoices; ++slot)
        EXPECT_TRUE (rig.shape.voice (slot).isIdle());
}

TEST (VolumeShape, EmptyBlockChangesNothing)
{
    ShapeRig rig;
    rig.trigger (10, 0);
    juce::AudioBuffer<float> empty (2, 0);
    float gain[1];
    // A zero-sample render must leave a waiting voice's delay and state alone.
    rig.shape.render (empty, 0, gain);
    EXPECT_EQ (rig.shape.voice (0).startDelay, 10);
    EXPECT_FALSE (rig.shape.voice (0).active);
}

TEST (VolumeShape, TemplateFormulaIsRenderedOnlyWhenTheChoiceChanges)
{
    ShapeRig rig;
    // The Duck opens at exactly 1 and is near 0 at its middle entry.
    EXPECT_EQ (rig.shape.envelopeTable()[0], 1.0f) << "starts with the Duck";
    EXPECT_LT (rig.shape.envelopeTable()[511], 0.00001f);

    rig.settings.set<ShapeParameters::templateChoice> (3.0f); // "Fade Out": 2 down to 0
    rig.apply();
    EXPECT_EQ (rig.shape.templateIndex(), 3);
    // Choosing Fade Out re-renders the table at once: 2 at the first entry down to 0 at the last.
    EXPECT_EQ (rig.shape.envelopeTable()[0], 2.0f);
    EXPECT_EQ (rig.shape.envelopeTable()[1023], 0.0f);

    rig.flatCurve (0.7f); // a drawn curve
    // Applying with an unchanged choice leaves a drawn table in place, however many times it runs.
    for (int block = 0; block < 3; ++block)
        rig.apply();
    EXPECT_EQ (rig.shape.envelopeTable()[100], 0.7f) << "a drawn curve stays while the choice is unchanged";

    struct Case
    {
        float choice;
        int index;
        float lastEntry;
    };
    // Far beyond the list too: kept within it before it becomes an integer.
    for (const auto& c : { Case { 9.7f, 6, 1.0f }, Case { -2.0f, 0, 1.0f }, Case { 5.9f, 5, 0.0f }, Case { 3.0e9f, 6, 1.0f },
                           Case { 2.0f, 2, 1.0f }, Case { -3.0e9f, 0, 1.0f } })
    {
        rig.settings.set<ShapeParameters::templateChoice> (c.choice);
        rig.apply();
        EXPECT_EQ (rig.shape.templateIndex(), c.index) << c.choice;
        EXPECT_FLOAT_EQ (rig.shape.envelopeTable()[1023], c.lastEntry) << c.choice;
    }
}

TEST (VolumeShape, PublishedTableWithATemplateSurvivesTheTemplateCheck)
{
    ShapeRig rig;
    CurveTableHandover::Published published;
    published.table.fill (0.3f);
    published.templateIndex = 4;
    // The published table carries template index 4, so choosing 4 afterwards counts as unchanged
    // and the 0.3 table is kept.
    rig.shape.applyPublishedTable (published);
    rig.settings.set<ShapeParameters::templateChoice> (4.0f);
    rig.apply();
    EXPECT_EQ (rig.shape.envelopeTable()[500], 0.3f);
    EXPECT_EQ (rig.shape.templateIndex(), 4);
}
