// The Volume Shape as the chain plays it: on the delayed hits, across blocks, bypass and table changes.
#include "engine/EngineHarness.h"
#include "support/DrumLoop.h"
#include "support/TestSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using TestSignals::firstDifference;

namespace
{
// The Low look-ahead in samples at 48 kHz (250 ms × 48000), the delay every expectation in this
// file subtracts.
constexpr int lowLatencyAt48k = 12000;

/** The engine with only the Volume Shape acting, prepared at the Low latency setting. */
void prepareShapeOnly (EngineHarness& h)
{
    // Only the swell is switched off; the Volume Shape keeps its parameter defaults.
    h.parameters.set<SwellParameters::enable> (0.0f);
    h.prepare (EngineHarness::lowLatency);
}

/** Where the engine must start each envelope: a detector fed the same mono input gives the onsets;
    the envelope begins `latency` after the hit's peak, wherever blocks begin. */
std::vector<int> expectedEnvelopeStarts (const std::vector<float>& mono, double rate, int latency)
{
    // A separate detector run sample by sample gives the reference onsets, independent of how the
    // engine splits blocks.
    OnsetDetector detector;
    detector.prepare (rate);
    detector.updateSettings (-24.0f, 0.5f, 100.0f, 0.0f, 20.0f, 20000.0f); // the parameter defaults
    std::vector<int> starts;
    for (int i = 0; i < (int) mono.size(); ++i)
        if (detector.pushSample (mono[(size_t) i]))
            starts.push_back (i - detector.record().peakOffset + latency);
    return starts;
}

std::vector<float> monoOf (const DrumLoop& loop, int padding = 0)
{
    // Averages channels 0 and 1 and appends `padding` zeros, so the detector can run as long as
    // the delayed render.
    std::vector<float> mono ((size_t) (loop.audio.getNumSamples() + padding), 0.0f);
    for (int i = 0; i < loop.audio.getNumSamples(); ++i)
        mono[(size_t) i] = 0.5f * (loop.audio.getSample (0, i) + loop.audio.getSample (1, i));
    return mono;
}

constexpr int stepAt = 100;
constexpr float steadyLevel = 0.25f;

/** The delayed input of renderStep: silence, then the steady level. */
float delayedStep (int n) { return n - lowLatencyAt48k >= stepAt ? steadyLevel : 0.0f; }

/** Silence, then a steady level from `stepAt` on, through the engine with only the Volume Shape
    acting (mono, blocks of 512): the level's start is the one hit, and the level is what its gain is
    heard on. `beforeBlock` runs before each block is processed. */
std::vector<float> renderStep (int blocks, const std::function<void (EngineHarness&, int block)>& beforeBlock = {})
{
    constexpr int block = 512;
    EngineHarness h (48000.0, 1, block);
    prepareShapeOnly (h);
    std::vector<float> out ((size_t) (blocks * block));
    juce::AudioBuffer<float> buffer (1, block);
    for (int b = 0; b < blocks; ++b)
    {
        if (beforeBlock)
            beforeBlock (h, b);
        for (int i = 0; i < block; ++i)
            buffer.setSample (0, i, b * block + i >= stepAt ? steadyLevel : 0.0f);
        h.process (buffer);
        // process works in place, so the shaped block is read back from the same buffer.
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + block, out.begin() + b * block);
    }
    // The step's start is the only edge in the input, so exactly one voice may start; anything
    // more would corrupt the expectations built on `plain`.
    EXPECT_EQ (h.telemetry().shapeVoicesStarted.load(), 1) << "the level's start is the only hit";
    return out;
}

bool allFinite (const ChannelSignal& channels)
{
    for (const auto& channel : channels)
        for (float x : channel)
            if (! std::isfinite (x))
                return false;
    return true;
}
} // namespace

TEST (EngineShape, EnvelopeStartsOnTheDelayedHitPeakForAnyBlockSize)
{
    // A steady level to make the gain visible, with two clicks; the level's own start is a hit too.
    std::vector<float> input (64000, 0.1f);
    // Two clicks off any block boundary, plus the level's own onset at 0: three envelope starts in
    // all.
    input[20000] = 0.9f;
    input[40137] = -0.9f;

    for (int block : { 64, 333, 512, 4096 })
    {
        EngineHarness h (48000.0, 2, block);
        prepareShapeOnly (h);
        CurveTable halfGain;
        halfGain.fill (0.5f);
        h.engine.applyPublishedTable (CurveKind::shape, { halfGain });

        const auto out = h.renderMono (input, block);
        const auto starts = expectedEnvelopeStarts (input, 48000.0, lowLatencyAt48k);
        ASSERT_EQ (starts.size(), 3u) << "block " << block;
        EXPECT_EQ (h.telemetry().shapeVoicesStarted.load(), 3);

        for (int n = lowLatencyAt48k; n < (int) input.size(); ++n)
        {
            // Each envelope covering n halves the gain, so overlapping envelopes give 0.25;
            // halving is exact in float, which lets the comparison use exact equality.
            float gain = 1.0f;
            for (int start : starts)
                if (n >= start && n < start + 9600) // 200 ms at 48 kHz
                    gain *= 0.5f;
            ASSERT_EQ (out[0][(size_t) n], input[(size_t) (n - lowLatencyAt48k)] * gain) << "block " << block << ", sample " << n;
            // The input is mono copied to both channels, so the right channel must match the left
            // sample for sample.
            ASSERT_EQ (out[1][(size_t) n], out[0][(size_t) n]);
        }
    }
}

TEST (EngineShape, SilenceInGivesSilenceOutAtEveryRateAndBlockSize)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 7, 333, 4097 })
        {
            EngineHarness h (rate, 2, block);
            h.prepare();
            // One second of silence at each rate; any nonzero output or detected onset fails.
            const auto out = h.renderMono (std::vector<float> ((size_t) rate, 0.0f), block);
            for (const auto& channel : out)
                for (float x : channel)
                    ASSERT_EQ (x, 0.0f) << rate << " Hz, block " << block;
            EXPECT_EQ (h.telemetry().onsetCount.load(), 0);
        }
}

TEST (EngineShape, DrumLoopOutputStaysFiniteWithBothModulesOn)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "drum kit not installed";

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 31, 480, 1023 })
        {
            EngineHarness h (rate, 2, block);
            // Mutation and dynamics at their maximum push the voices as far as they go while
            // output must stay finite.
            h.parameters.set<TriggerParameters::mutation> (1.0f);
            h.parameters.set<TriggerParameters::dynamics> (1.0f);
            h.prepare (EngineHarness::lowLatency);
            const auto out = h.render (DrumLoop::rockPattern (rate, 2.0).channels(), block);
            EXPECT_TRUE (allFinite (out)) << rate << " Hz, block " << block;
            EXPECT_GT (h.telemetry().shapeVoicesStarted.load(), 3) << rate << " Hz, block " << block;
        }
}

TEST (EngineShape, ShapeCounterFollowsTheEnableSwitchNotTheRoll)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "drum kit not installed";

    struct Case
    {
        bool enabled;
        float probability;
        bool countsOnsets;
        bool startsVoices;
    };
    // Enabled at probability 0 counts every onset but starts no voice; disabled does neither.
    const Case cases[] = { { true, 1.0f, true, true }, { true, 0.0f, true, false }, { false, 1.0f, false, false } };
    for (const auto& c : cases)
    {
        EngineHarness h;
        h.parameters.set<ShapeParameters::enable> (c.enabled ? 1.0f : 0.0f);
        h.parameters.set<TriggerParameters::probability> (c.probability);
        h.prepare();
        h.render (DrumLoop::rockPattern (48000.0, 2.0).channels());
        const int onsets = h.telemetry().onsetCount.load();
        ASSERT_GT (onsets, 3);
        EXPECT_EQ (h.telemetry().shapeOnsetCount.load(), c.countsOnsets ? onsets : 0);
        EXPECT_EQ (h.telemetry().shapeVoicesStarted.load(), c.startsVoices ? onsets : 0);
    }
}

TEST (EngineShape, MixZeroLeavesTheDelayedSignalUntouched)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "drum kit not installed";

    EngineHarness h (48000.0, 2, 480);
    // Set before prepare; with mix 0 every sample after the look-ahead equals the delayed loop
    // exactly, though voices still start.
    h.parameters.set<ShapeParameters::mix> (0.0f);
    prepareShapeOnly (h);
    const auto loop = DrumLoop::rockPattern (48000.0, 2.0);
    const auto out = h.render (loop.channels());
    ASSERT_GT (h.telemetry().shapeVoicesStarted.load(), 3);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = lowLatencyAt48k; n < loop.audio.getNumSamples(); ++n)
            ASSERT_EQ (out[(size_t) ch][(size_t) n], loop.audio.getSample (ch, n - lowLatencyAt48k)) << ch << ", " << n;
}

TEST (EngineShape, BypassFreezesPendingAndSoundingVoices)
{
    // Under a steady level the gain is heard on every sample. Bypassed blocks pass the delayed signal
    // unshaped, and a voice pending or sounding when the bypass begins plays the rest of its envelope
    // exactly as many blocks later.
    constexpr int block = 512, blocks = 80;
    const auto plain = renderStep (blocks);
    int shapedFirst = -1, shapedLast = -1;
    // The shaped stretch of the unbypassed render is where it departs from the plain delayed step;
    // its bounds anchor both cases below.
    for (int n = 0; n < (int) plain.size(); ++n)
        if (plain[(size_t) n] != delayedStep (n))
        {
            shapedFirst = shapedFirst < 0 ? n : shapedFirst;
            shapedLast = n;
        }
    ASSERT_GT (shapedFirst, lowLatencyAt48k);
    ASSERT_GT (shapedLast - shapedFirst, 9000) << "the 200 ms Duck is heard";

    struct Case
    {
        const char* what;
        int firstBypassed, count;
    };
    // Pending bypasses blocks 2 to 11 (samples 1024 to 6144), after the step's hit but before its
    // envelope is heard past 12000; sounding bypasses four blocks starting three blocks into the
    // heard envelope.
    const Case cases[] = {
        { "pending", 2, 10 },
        { "sounding", shapedFirst / block + 3, 4 },
    };
    for (const auto& c : cases)
    {
        const int bypassStart = c.firstBypassed * block;
        const int bypassEnd = bypassStart + c.count * block;
        const int shift = c.count * block;
        const auto bypassed = renderStep (blocks, [&] (EngineHarness& h, int b)
        {
            if (b == c.firstBypassed)
                EXPECT_EQ (h.telemetry().shapeVoicesStarted.load(), 1) << c.what << ": the voice has started before the bypass";
            // Bypass turns on at the first bypassed block and off after `count` blocks; other
            // blocks leave the flag as it is.
            if (b == c.firstBypassed || b == c.firstBypassed + c.count)
                h.bypassed = b == c.firstBypassed;
        });
        // Confirms each case sits where its name says relative to the heard envelope.
        ASSERT_EQ (c.what == std::string ("pending"), bypassEnd < shapedFirst) << c.what;

        std::vector<float> expected (plain.size());
        for (int n = 0; n < (int) expected.size(); ++n)
        {
            const int m = n - shift;
            // Before the bypass the output matches plain, during it the unshaped delayed step, and
            // after it the shaped stretch shifted by the bypass length: in the pending case a
            // shaping plain heard at shapedFirst is heard at shapedFirst + 5120.
            expected[(size_t) n] = n < bypassStart ? plain[(size_t) n]
                                   : n < bypassEnd ? delayedStep (n)
                                   : m >= shapedFirst && m <= shapedLast ? plain[(size_t) m] : delayedStep (n);
        }
        EXPECT_EQ (firstDifference (bypassed, expected), -1) << c.what;
        // The bypass must change the output at all, so the shifted expectation is not matched
        // trivially.
        EXPECT_NE (firstDifference (bypassed, plain), -1) << c.what;
    }
}

TEST (EngineShape, TemplateParameterReplacesTheTableAtTheNextBlock)
{
    // "vsPreset" changes to "Fade Out" between two blocks of a sounding voice: from the next block on,
    // the voice reads that template's formula, as if its table had been handed over for that block.
    constexpr int block = 512, blocks = 60, changeBlock = 28, fadeOut = 3;
    // Changing the template parameter at block 28 must act exactly like handing over that
    // template's rendered table at the same block.
    const auto changed = renderStep (blocks, [] (EngineHarness& h, int b)
    {
        if (b == changeBlock)
            h.parameters.set<ShapeParameters::templateChoice> ((float) fadeOut);
    });
    const auto handedOver = renderStep (blocks, [] (EngineHarness& h, int b)
    {
        if (b != changeBlock)
            return;
        CurveTable fadeOutTable;
        renderCurveTemplate (CurveKind::shape, fadeOut, fadeOutTable);
        h.engine.applyPublishedTable (CurveKind::shape, { fadeOutTable });
    });
    EXPECT_EQ (firstDifference (changed, handedOver), -1);
    // The first difference from an unchanged render is 28 × 512 = 14336, the first sample of the
    // block where the change was made.
    EXPECT_EQ (firstDifference (changed, renderStep (blocks)), changeBlock * block) << "heard from the first sample of the next block";
}

TEST (EngineShape, RenderedDrumLoopDucksAfterEveryHit)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "drum kit not installed";

    const double rate = 48000.0;
    const int block = 480;
    const auto loop = DrumLoop::rockPattern (rate, 6.0);
    // The input is padded by one look-ahead of silence so the last hits' delayed output is fully
    // rendered.
    const int length = loop.audio.getNumSamples() + lowLatencyAt48k;
    auto input = loop.channels();
    for (auto& channel : input)
        channel.resize ((size_t) length, 0.0f);

    EngineHarness h (rate, 2, block);
    prepareShapeOnly (h); // "Duck", 200 ms, full band, mix 1
    const auto out = h.render (input, block);

    // Write the example, then check what was written.
    const auto file = juce::File (::testing::TempDir()).getChildFile ("vesk-duck-drumloop.wav");
    file.deleteFile();
    {
        juce::AudioBuffer<float> audio (2, length);
        for (int ch = 0; ch < 2; ++ch)
            audio.copyFrom (ch, 0, out[(size_t) ch].data(), length);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, length));
    }
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    // The file must hold the whole render, or the sample checks below would read outside what was
    // written.
    ASSERT_EQ ((int) reader->lengthInSamples, length);
    juce::AudioBuffer<float> written (2, length);
    reader->read (&written, 0, length, 0, true, true);

    // Gain = output / input delayed by the latency, wherever the input is audible.
    auto gainAt = [&] (int n) { return written.getSample (0, n) / input[0][(size_t) (n - lowLatencyAt48k)]; };
    auto audible = [&] (int n) { return std::abs (input[0][(size_t) (n - lowLatencyAt48k)]) > 0.001f; };

    // Padded by the look-ahead so the reference detector sees the same length as the rendered
    // output.
    const auto starts = expectedEnvelopeStarts (monoOf (loop, lowLatencyAt48k), rate, lowLatencyAt48k);
    // One duck is expected per hat hit, the count of steps in the loop.
    const auto steps = std::count_if (loop.hits.begin(), loop.hits.end(), [] (const auto& hit) { return hit.drum == DrumLoop::Drum::hat; });
    ASSERT_EQ ((long) starts.size(), (long) steps) << "one duck per eighth note";
    int checkedMiddles = 0, checkedGaps = 0;
    for (size_t k = 0; k < starts.size(); ++k)
    {
        const int start = starts[k];
        // The kth duck must begin within 600 samples of the first hit plus k steps of 14400
        // samples.
        EXPECT_NEAR (starts[k] - lowLatencyAt48k, loop.hits[0].position + (int) k * 14400, 600) << "the duck follows step " << k;

        // 4500 to 5099 samples into the 9600-sample envelope, a gain below 0.01 is below -40 dB.
        for (int n = start + 4500; n < start + 5100; ++n) // the middle 600 samples: below -40 dB
            if (audible (n))
            {
                EXPECT_LT (std::abs (gainAt (n)), 0.01f) << "hit " << k << ", sample " << n;
                ++checkedMiddles;
            }

        // From the envelope's end to the next start (or the render's end), audible samples must
        // come out exactly at unity.
        const int gapEnd = k + 1 < starts.size() ? starts[k + 1] : length;
        for (int n = start + 9600; n < gapEnd; ++n)
            if (audible (n))
            {
                ASSERT_EQ (written.getSample (0, n), input[0][(size_t) (n - lowLatencyAt48k)]) << "unity between ducks, sample " << n;
                ++checkedGaps;
            }
    }
    // Minimum counts of checked samples, so the loops above cannot pass by skipping nearly
    // everything as inaudible.
    EXPECT_GT (checkedMiddles, 20 * 100);
    EXPECT_GT (checkedGaps, 20 * 1000);
}
