/*
 * Pins down OnsetDetector with synthetic signals whose spectra are known and, when the drum kit is
 * installed, with recorded hits. Helpers configure a detector, push a signal one sample at a time
 * while collecting each hit's sample and record, and build sines, click trains and an independent
 * double-precision DFT of the Hann-windowed frame to check the detector's magnitudes against. The
 * tests cover frame timing and restart, the minimum interval, sensitivity, band-to-bin mapping,
 * the knee, the peak search, loudness, brightness and detection of real drums. A detector keeps
 * its history, average and level peak across pushes, so each case builds or prepares its own.
 */
#include "dsp/OnsetDetector.h"
#include "support/DrumLoop.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>

namespace
{
// Passed to updateSettings field by field in this order; each test changes only the fields it
// probes.
struct Settings
{
    float thresholdDb = -24.0f;
    float sensitivity = 0.5f;
    float minIntervalMs = 100.0f;
    float knee = 0.0f;
    float loHz = 20.0f;
    float hiHz = 20000.0f;
};

struct Detection
{
    int sample;
    OnsetRecord record;
};

void configure (OnsetDetector& detector, double rate, const Settings& s)
{
    detector.prepare (rate);
    detector.updateSettings (s.thresholdDb, s.sensitivity, s.minIntervalMs, s.knee, s.loHz, s.hiHz);
}

// A detection's sample is the index of the push that reported it, which is the last sample of the
// analysed frame; the record is copied at that moment.
std::vector<Detection> run (OnsetDetector& detector, const std::vector<float>& signal)
{
    std::vector<Detection> found;
    for (size_t i = 0; i < signal.size(); ++i)
        if (detector.pushSample (signal[i]))
            found.push_back ({ (int) i, detector.record() });
    return found;
}

std::vector<int> samplesOf (const std::vector<Detection>& detections)
{
    std::vector<int> samples;
    for (const auto& d : detections)
        samples.push_back (d.sample);
    return samples;
}

// Centre frequency of a bin for a 1024-point transform: bin 64 at 48 kHz is 3000 Hz.
double binFrequency (double rate, double bin)
{
    return bin * rate / 1024.0;
}

// Samples before start stay zero and the phase is zero at start, so a burst can begin partway into
// the signal.
std::vector<float> sine (int length, double frequency, double rate, float amplitude, int start = 0)
{
    std::vector<float> signal ((size_t) length, 0.0f);
    for (int i = start; i < length; ++i)
        signal[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (i - start) / rate);
    return signal;
}

/** Hann w[i] = 0.5 - 0.5 cos(2 pi i / 1023), in double. */
double hann (int i)
{
    // The denominator 1023 makes the window symmetric and zero at both ends.
    return 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / 1023.0);
}

/** Independent double-precision DFT magnitudes (bins 0..511) of the Hann-windowed last 1024 samples
    of `signal` up to and including sample `end`; earlier than the signal counts as silence. */
std::vector<double> referenceMagnitudes (const std::vector<float>& signal, int end)
{
    std::vector<double> frame (1024, 0.0);
    for (int k = 0; k < 1024; ++k)
    {
        // The frame ends at `end`; a negative source index reads as silence, like a detector's
        // history before it fills.
        const int source = end - 1023 + k;
        frame[(size_t) k] = source >= 0 ? signal[(size_t) source] * hann (k) : 0.0;
    }
    std::vector<double> magnitudes (512);
    for (int bin = 0; bin < 512; ++bin)
    {
        std::complex<double> sum;
        for (int k = 0; k < 1024; ++k)
            sum += frame[(size_t) k] * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * bin * k / 1024.0);
        magnitudes[(size_t) bin] = std::abs (sum);
    }
    return magnitudes;
}

std::vector<float> monoOf (const DrumLoop& loop)
{
    std::vector<float> mono ((size_t) loop.audio.getNumSamples());
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (loop.audio.getSample (0, (int) i) + loop.audio.getSample (1, (int) i));
    return mono;
}

/** Where a recorded hit becomes audible: its first sample at a tenth of its own peak. */
int attackOf (const DrumLoop::Hit& hit, double rate)
{
    // The hit is rendered alone at position 0 in one second of audio, so neighbouring hits cannot
    // raise its peak.
    const auto alone = monoOf (DrumLoop::singleHits (rate, { { hit.drum, 0 } }, (int) rate));
    float peak = 0.0f;
    for (float x : alone)
        peak = std::max (peak, std::abs (x));
    for (size_t i = 0; i < alone.size(); ++i)
        if (std::abs (alone[i]) >= 0.1f * peak)
            return hit.position + (int) i;
    // A silent render falls back on the hit's own position.
    return hit.position;
}
} // namespace

TEST (OnsetDetector, SignalPresentAtStartTriggersOnTheFirstFrameAndPrepareRestarts)
{
    Settings settings;
    settings.loHz = 500.0f;
    settings.hiHz = 2000.0f;
    OnsetDetector detector;
    configure (detector, 48000.0, settings);
    // The tone is present from sample 0.
    const auto tone = sine (2048, 1000.0, 48000.0, 0.5f);

    for (int pass = 0; pass < 2; ++pass)
    {
        const auto found = run (detector, tone);
        ASSERT_FALSE (found.empty());
        // The first frame ends at sample 255 and its rise from silence beats the limit at once;
        // the second pass must fire at 255 again, so prepare has to restart the hop count and let
        // the first frame fire.
        EXPECT_EQ (found.front().sample, 255) << "pass " << pass;
        detector.prepare (48000.0);
    }
}

TEST (OnsetDetector, SilenceNeverTriggersWhileTheFloorIsPositive)
{
    OnsetDetector detector;
    configure (detector, 48000.0, Settings {});
    // Two seconds of zeros give no flux, and no flux can beat a positive floor.
    EXPECT_TRUE (run (detector, std::vector<float> (96000, 0.0f)).empty());
}

namespace
{
/** One click per hop, each `growth` times the last: once four clicks fill the window, every frame
    is the previous one scaled by `growth`, so the band flux grows geometrically. */
std::vector<float> growingClicks (int hops, float growth, float firstAmplitude)
{
    // Clicks start at sample 128, mid-hop, then come one per hop, so each click sits at the same
    // place in every frame that holds it.
    std::vector<float> clicks ((size_t) (hops * OnsetDetector::hopSize), 0.0f);
    float amplitude = firstAmplitude;
    for (size_t i = 128; i < clicks.size(); i += OnsetDetector::hopSize, amplitude *= growth)
        clicks[i] = amplitude;
    return clicks;
}
} // namespace

TEST (OnsetDetector, MinIntervalBlocksEighteenFramesAndAllowsTheNineteenth)
{
    // Growing fast: every frame's flux stands well above the average.
    const auto growing = growingClicks (60, 1.25f, 0.0001f);
    Settings settings;
    // -100 dB removes the floor and sensitivity 1 sets the limit at 1.2 times the average, leaving
    // only growth and the interval to decide.
    settings.thresholdDb = -100.0f;
    settings.sensitivity = 1.0f;

    struct Case
    {
        float minIntervalMs;
        int samples;
        int framesApart;
    };
    // A hop is 256 samples. 100 ms is 4800 samples: 18 frames after a hit the count is 4608 and
    // blocked, while 19 frames give 4864 and pass. 101.3333 ms rounds to 4864, exactly 19 frames,
    // and an equal count passes. 101.4 ms rounds to 4867, which needs 20 frames.
    const Case cases[] = {
        { 1.0f, 48, 1 },         // never more than one onset per frame
        { 100.0f, 4800, 19 },    // 18 frames (4608 samples) are too soon
        { 101.3333f, 4864, 19 }, // exactly 19 frames is allowed
        { 101.4f, 4867, 20 },
    };
    for (const auto& c : cases)
    {
        settings.minIntervalMs = c.minIntervalMs;
        OnsetDetector detector;
        configure (detector, 48000.0, settings);
        EXPECT_EQ (detector.getMinIntervalSamples(), c.samples);
        const auto found = samplesOf (run (detector, growing));
        // Hits fall on frames 0, framesApart, twice framesApart and so on below 60: at 19 apart
        // that is frames 0, 19, 38 and 57, four hits, as (60 + 18) / 19 gives.
        ASSERT_EQ ((int) found.size(), (60 + c.framesApart - 1) / c.framesApart) << c.minIntervalMs << " ms";
        for (size_t k = 0; k < found.size(); ++k)
            EXPECT_EQ (found[k], 255 + c.framesApart * 256 * (int) k) << c.minIntervalMs << " ms";
    }
}

TEST (OnsetDetector, SensitivitySetsTheLimitAsAMultipleOfTheAverageFlux)
{
    // With flux growing by g per frame the average settles at 0.015 / (1 - 0.985 / g) of the newest
    // flux, so onsets keep coming exactly when g exceeds 0.985 / (1 - 0.015 m), m being the multiple.
    const int hops = 500;
    for (float sensitivity : { 0.0f, 0.5f, 1.0f, 1.7f })
    {
        // Sensitivity 1.7 clamps to 1, so it shares the multiple of 1.2.
        const double multiple = (1.0 - std::min (sensitivity, 1.0f)) * 4.0 + 1.2;
        // Example: sensitivity 0.5 gives a multiple of 3.2 and a critical growth of 0.985 / 0.952,
        // about 1.0347.
        const double criticalGrowth = 0.985 / (1.0 - 0.0149999857 * multiple);
        // 0.2 % below the critical growth the limit wins in the end; 0.2 % above it, the flux wins
        // on every frame.
        for (double margin : { -0.002, 0.002 })
        {
            Settings settings;
            settings.thresholdDb = -100.0f;
            settings.minIntervalMs = 1.0f;
            settings.sensitivity = sensitivity;
            OnsetDetector detector;
            configure (detector, 48000.0, settings);
            // Starting at 1e-15 keeps 500 growing clicks below full scale, even at sensitivity 0,
            // whose critical growth is about 1.068.
            const auto found = samplesOf (run (detector, growingClicks (hops, (float) (criticalGrowth * (1.0 + margin)), 1.0e-15f)));
            // Only the last 100 frames, from sample 102400, are counted, after the average has
            // settled; the 1 ms interval lets every one of them fire.
            const auto late = std::count_if (found.begin(), found.end(), [&] (int sample) { return sample >= (hops - 100) * 256; });
            EXPECT_EQ (late, margin > 0.0 ? 100 : 0) << "sensitivity " << sensitivity << ", growth " << criticalGrowth * (1.0 + margin);
        }
    }
}

TEST (OnsetDetector, TriggerBandMapsToBins)
{
    struct Case
    {
        double rate;
        float lo, hi;
        int lowBin, highBin;
    };
    // At 48 kHz a bin is 46.875 Hz. 468.75 Hz is exactly bin 10 for both edges, -50 Hz clamps to
    // 0, and 20000 Hz is 426.67, rounded up to 427. 30 to 40 kHz both clamp to Nyquist, bin 512,
    // and then to 511. At 44.1 kHz 20 kHz is bin 464.4, rounded up to 465; at 96 kHz 150 Hz is bin
    // 1.6, rounded up to 2.
    const Case cases[] = {
        { 48000.0, 100.0f, 5000.0f, 2, 107 },  { 48000.0, 5000.0f, 100.0f, 2, 107 }, // edges in either order
        { 48000.0, 468.75f, 468.75f, 10, 10 },                                       // an empty band still has one bin
        { 48000.0, 20.0f, 30000.0f, 0, 511 },                                        // above Nyquist clamps to the last bin
        { 48000.0, -50.0f, 20000.0f, 0, 427 }, { 48000.0, 30000.0f, 40000.0f, 511, 511 },
        { 44100.0, 20.0f, 20000.0f, 0, 465 },  { 96000.0, 20.0f, 150.0f, 0, 2 },
    };
    for (const auto& c : cases)
    {
        Settings settings;
        settings.loHz = c.lo;
        settings.hiHz = c.hi;
        OnsetDetector detector;
        configure (detector, c.rate, settings);
        EXPECT_EQ (detector.getBandLowBin(), c.lowBin) << c.rate << " " << c.lo << "-" << c.hi;
        EXPECT_EQ (detector.getBandHighBin(), c.highBin) << c.rate << " " << c.lo << "-" << c.hi;
    }
}

TEST (OnsetDetector, SwappedBandEdgesBehaveIdentically)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "drum kit not installed";

    const auto mono = monoOf (DrumLoop::rockPattern (48000.0, 4.0));
    // Both settings name the same band, with the edges in opposite order.
    Settings ordered, swapped;
    ordered.loHz = swapped.hiHz = 100.0f;
    ordered.hiHz = swapped.loHz = 5000.0f;
    OnsetDetector a;
    configure (a, 48000.0, ordered);
    OnsetDetector b;
    configure (b, 48000.0, swapped);
    const auto fromOrdered = run (a, mono);
    const auto fromSwapped = run (b, mono);

    ASSERT_GT (fromOrdered.size(), 4u);
    ASSERT_EQ (fromOrdered.size(), fromSwapped.size());
    // Each detection must match exactly, not within a tolerance.
    for (size_t i = 0; i < fromOrdered.size(); ++i)
    {
        EXPECT_EQ (fromOrdered[i].sample, fromSwapped[i].sample);
        EXPECT_EQ (fromOrdered[i].record.peakOffset, fromSwapped[i].record.peakOffset);
        EXPECT_EQ (fromOrdered[i].record.loudness, fromSwapped[i].record.loudness);
        EXPECT_EQ (fromOrdered[i].record.brightness, fromSwapped[i].record.brightness);
    }
}

TEST (OnsetDetector, MagnitudesAreTheUnnormalisedTransformOfTheHannWindowedFrame)
{
    // A full-scale sine centred on bin 64: half the window's sum, 511.5 / 2.
    const auto tone = sine (1024, binFrequency (48000.0, 64.0), 48000.0, 1.0f);
    OnsetDetector detector;
    configure (detector, 48000.0, Settings {});
    // Exactly 1024 samples, so the last frame, ending at sample 1023, holds the whole tone, and
    // magnitudes() reports that frame.
    run (detector, tone);

    const auto reference = referenceMagnitudes (tone, 1023);
    EXPECT_NEAR (reference[64], 255.75, 0.01);
    EXPECT_NEAR (detector.magnitudes()[64], reference[64], 0.01);
    // The bins next to 64 check the window's leakage, and the others check its far sidelobes.
    for (int bin : { 0, 30, 62, 63, 65, 66, 100, 511 })
        EXPECT_NEAR (detector.magnitudes()[(size_t) bin], reference[(size_t) bin], 0.01) << bin;

    // A click is flat: every bin holds the window's weight where the click sits.
    std::vector<float> click (256, 0.0f);
    // In the only frame, which ends at sample 255, sample 100 sits at window position 1024 - 256 +
    // 100 = 868.
    click[100] = 0.5f;
    OnsetDetector clickDetector;
    configure (clickDetector, 48000.0, Settings {});
    run (clickDetector, click);
    const float weight = 0.5f * (float) hann (1024 - 256 + 100);
    // Every 37th bin, spread across the spectrum.
    for (int bin = 0; bin < 512; bin += 37)
        EXPECT_NEAR (clickDetector.magnitudes()[(size_t) bin], weight, 1e-5f) << bin;
}

TEST (OnsetDetector, MagnitudesMatchTheFrequencyOnlyTransformOfTheWindowedFrame)
{
    juce::Random random (11);
    // 1024 + 768 samples make four frames; the last one holds the final 1024 samples.
    std::vector<float> noise (1024 + 3 * 256);
    for (auto& x : noise)
        x = random.nextFloat() * 2.0f - 1.0f;
    OnsetDetector detector;
    configure (detector, 44100.0, Settings {});
    run (detector, noise);

    std::vector<float> frame (noise.end() - 1024, noise.end());
    // Padded to 2048 floats, the size JUCE's frequency-only transform works in.
    frame.resize (2048, 0.0f);
    juce::dsp::WindowingFunction<float> window (1024, juce::dsp::WindowingFunction<float>::hann, false);
    window.multiplyWithWindowingTable (frame.data(), 1024);
    juce::dsp::FFT (10).performFrequencyOnlyForwardTransform (frame.data(), false);
    for (size_t bin = 0; bin < 512; ++bin)
        ASSERT_NEAR (detector.magnitudes()[bin], frame[bin], 1e-5f * std::max (1.0f, frame[bin])) << bin;
}

TEST (OnsetDetector, KneeShapesTheStrengthOfAHitJustAboveTheLimit)
{
    // A click 128 samples back in the first frame: a flat flux of known size.
    std::vector<float> click (256, 0.0f);
    click[127] = 0.8f;
    Settings probe;
    probe.thresholdDb = -100.0f;
    OnsetDetector measure;
    configure (measure, 48000.0, probe);
    // The probe fires with no floor. With no earlier frame every magnitude counts as a rise, so
    // the flux per bin is the mean magnitude over all 512 bins.
    ASSERT_EQ (run (measure, click).size(), 1u);
    double flux = 0.0;
    for (float m : measure.magnitudes())
        flux += m;
    flux /= 512.0;

    struct Case
    {
        float knee;
        double fluxOverFloor;
        float strength;
        float tolerance;
    };
    const Case cases[] = {
        { 0.0f, 1.01, 1.0f, 0.0f },     // knee off: full strength
        { 0.00005f, 1.01, 1.0f, 0.0f }, // below the knee's dead zone
        { 1.0f, 1.01, 0.0f, 0.001f },   // full knee, barely over: nearly nothing
        { 0.25f, 1.25, 0.5f, 0.002f },  // halfway up the knee
        { 0.1f, 1.5, 1.0f, 0.0f },      // past twice the knee
    };
    for (const auto& c : cases)
    {
        Settings settings;
        settings.knee = c.knee;
        // 0 Hz to 24 kHz covers bins 0 to 511, the same 512 bins the probe's mean used.
        settings.loHz = 0.0f;
        settings.hiHz = 24000.0f;
        // The floor becomes flux / fluxOverFloor. After one frame the average is only 0.015 of the
        // flux, and times 3.2 at the default sensitivity it stays under the floor, so the floor is
        // the limit and the excess is fluxOverFloor - 1. Knee 0.25 at 1.25 gives 0.25 over a width
        // of 0.5, so t is 0.5 and the strength 0.5. Knee 1 at 1.01 gives t = 0.005 and a strength
        // near 0.00007. Knee 0.1 at 1.5 gives 0.5 over 0.2, so t clamps to 1.
        settings.thresholdDb = (float) (20.0 * std::log10 (flux / c.fluxOverFloor));
        OnsetDetector detector;
        configure (detector, 48000.0, settings);
        const auto found = run (detector, click);
        ASSERT_EQ (found.size(), 1u) << "knee " << c.knee;
        EXPECT_NEAR (found[0].record.strength, c.strength, c.tolerance) << "knee " << c.knee;
    }
}

TEST (OnsetDetector, PeakOffsetPointsAtTheLargestSampleOfTheLast12Ms)
{
    struct Click
    {
        int samplesBack;
        float value;
    };
    struct Case
    {
        double rate;
        std::vector<Click> clicks;
        int peakOffset;
    };
    // 12 ms covers offsets 0 to 575 at 48 kHz. At 44.1 kHz, 529.2 truncates to 529, so offsets run
    // 0 to 528. At 192 kHz the 2304-sample span is cut to the 1024 samples held.
    const std::vector<Case> cases = {
        { 48000.0, { { 10, 0.9f } }, 10 },
        { 48000.0, { { 575, 0.9f } }, 575 },                   // last sample of the 576-sample window
        { 48000.0, { { 576, 0.9f }, { 300, 0.5f } }, 300 },    // just outside it
        { 44100.0, { { 529, 0.9f }, { 528, 0.5f } }, 528 },    // 529 samples at 44.1 kHz
        { 48000.0, { { 50, 0.7f }, { 20, -0.7f } }, 20 },      // magnitudes tie: the newer wins
        { 192000.0, { { 1023, 0.9f }, { 100, 0.5f } }, 1023 }, // the window never reaches past the history
    };
    for (const auto& c : cases)
    {
        // The onset itself comes from a quieter tone burst in a narrow band, in the last hop only.
        const int end = 4095;
        // The burst fills only the last hop, samples 3840 to 4095, the newest quarter of the 16th
        // frame.
        auto signal = sine (end + 1, binFrequency (c.rate, 40.0), c.rate, 0.4f, end - 255);
        for (const auto& click : c.clicks)
            signal[(size_t) (end - click.samplesBack)] = click.value;

        Settings settings;
        // A 6 dB floor, about 2.0 per bin, lies above any click's flat magnitude of at most 0.9,
        // so only the burst in bins 39 to 41 can fire.
        settings.thresholdDb = 6.0f;
        settings.loHz = (float) binFrequency (c.rate, 39.5);
        settings.hiHz = (float) binFrequency (c.rate, 40.5);
        OnsetDetector detector;
        configure (detector, c.rate, settings);
        const auto found = run (detector, signal);
        ASSERT_EQ (samplesOf (found), std::vector<int> { end }) << c.rate;
        EXPECT_EQ (found[0].record.peakOffset, c.peakOffset) << c.rate;
    }
}

TEST (OnsetDetector, LoudnessIsRelativeToAPeakThatDecaysPerOnset)
{
    // Clicks are flat spectra, so their band means scale exactly with their amplitudes.
    const float amplitudes[] = { 1.0f, 0.5f, 1.0f, 0.2f, 0.9f };
    // The level peak decays by 0.95 per onset and then takes the current band mean, giving peaks
    // of 1, 0.95, 1, 0.95 and the larger of 0.9025 and 0.9, which is 0.9025; these loudness values
    // follow.
    const float loudness[] = { 1.0f, 0.5f / 0.95f, 1.0f, 0.2f / 0.95f, 0.9f / 0.9025f };
    // 47 hops is 12032 samples, far beyond the 4800-sample interval.
    const int spacing = 47 * OnsetDetector::hopSize; // every click at the same place in its frame
    std::vector<float> clicks ((size_t) spacing * 5, 0.0f);
    for (size_t n = 0; n < 5; ++n)
        clicks[n * (size_t) spacing] = amplitudes[n] * 0.5f; // mid-window weight in its first frame

    Settings settings;
    settings.thresholdDb = -40.0f;
    settings.sensitivity = 1.0f;
    settings.loHz = 1000.0f;
    settings.hiHz = 9000.0f;
    OnsetDetector detector;
    configure (detector, 48000.0, settings);
    const auto found = run (detector, clicks);
    ASSERT_EQ (found.size(), 5u);
    for (size_t n = 0; n < 5; ++n)
    {
        // Each click is first seen in the frame that ends 255 samples after it.
        EXPECT_EQ (found[n].sample, (int) n * spacing + 255);
        EXPECT_NEAR (found[n].record.loudness, loudness[n], 1e-4f) << n;
        EXPECT_NEAR (found[n].record.brightness, 0.5f, 1e-4f) << "a flat spectrum centres in the band";
    }
}

TEST (OnsetDetector, BrightnessIsTheSpectralCentroidWithinTheBand)
{
    const double rate = 48000.0;
    Settings settings;
    // Both edges fall exactly on bins, so the band runs from bin 50 to bin 250, 200 bins wide.
    settings.loHz = (float) binFrequency (rate, 50.0);
    settings.hiHz = (float) binFrequency (rate, 250.0);

    float previous = -1.0f;
    for (double bin : { 70.0, 150.0, 230.0 })
    {
        // 256 samples: the tone fills only the newest hop of the single frame analysed.
        const auto tone = sine (256, binFrequency (rate, bin), rate, 0.5f);
        OnsetDetector detector;
        configure (detector, rate, settings);
        const auto found = run (detector, tone);
        ASSERT_EQ (found.size(), 1u) << bin;

        const auto magnitudes = referenceMagnitudes (tone, 255);
        double sum = 0.0, weighted = 0.0;
        for (int k = 50; k <= 250; ++k)
        {
            sum += magnitudes[(size_t) k];
            weighted += k * magnitudes[(size_t) k];
        }
        // The centroid in bins is mapped onto the band: (centroid - 50) / 200.
        const double expected = (weighted / sum - 50.0) / 200.0;
        EXPECT_NEAR (found[0].record.brightness, expected, 1e-4) << bin;
        EXPECT_GT (found[0].record.brightness, previous) << "a higher tone is brighter";
        previous = found[0].record.brightness;
    }
}

TEST (OnsetDetector, NarrowBandsUseAUnitWidthForBrightness)
{
    // One bin: the centroid is that bin. Two bins: the width is taken as 1, so the value stays in [0, 1].
    struct Case
    {
        double lowBin, highBin;
    };
    for (const auto& c : { Case { 40.0, 40.0 }, Case { 40.0, 41.0 } })
    {
        std::vector<float> click (256, 0.0f);
        click[100] = 1.0f;
        Settings settings;
        settings.thresholdDb = -40.0f;
        settings.loHz = (float) binFrequency (48000.0, c.lowBin);
        settings.hiHz = (float) binFrequency (48000.0, c.highBin);
        OnsetDetector detector;
        configure (detector, 48000.0, settings);
        const auto found = run (detector, click);
        ASSERT_EQ (found.size(), 1u);
        // One bin: the width is 1 and the centroid is bin 40, so brightness is 0. Two bins: the
        // click's flat spectrum puts the centroid at 40.5, over a width of 1, so brightness is
        // 0.5.
        EXPECT_NEAR (found[0].record.brightness, (float) (c.highBin - c.lowBin) * 0.5f, 1e-4f);
    }
}

TEST (OnsetDetector, FindsEveryRecordedHitInItsBandAndNothingInTheGaps)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "drum kit not installed";

    using Drum = DrumLoop::Drum;
    Settings fullBand;
    Settings lowBand; // the kick's and the snare's body; the hi-hat has nothing there
    // A 0 dB floor, 1.0 per bin, over a 20 to 150 Hz band.
    lowBand.thresholdDb = 0.0f;
    lowBand.loHz = 20.0f;
    lowBand.hiHz = 150.0f;

    struct Case
    {
        const char* name;
        Settings settings;
        std::vector<Drum> expected;
    };
    const Case cases[] = {
        { "full band", fullBand, { Drum::kick, Drum::snare, Drum::hat } },
        { "low band", lowBand, { Drum::kick, Drum::snare } },
    };

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // One second in samples; the hits sit at 0.5, 1.5 and 2.5 s in four seconds of audio.
        const int second = (int) rate;
        const auto loop = DrumLoop::singleHits (
            rate, { { Drum::kick, second / 2 }, { Drum::snare, second * 3 / 2 }, { Drum::hat, second * 5 / 2 } }, 4 * second);
        const auto mono = monoOf (loop);
        for (const auto& c : cases)
        {
            OnsetDetector detector;
            configure (detector, rate, c.settings);
            const auto found = run (detector, mono);
            ASSERT_EQ (found.size(), c.expected.size()) << c.name << " at " << rate;
            for (size_t n = 0; n < found.size(); ++n)
            {
                const auto& hit = loop.hits[n];
                EXPECT_EQ (hit.drum, c.expected[n]);
                const int attack = attackOf (hit, rate);
                // Detected in the frame holding the attack or the one after it.
                EXPECT_GE (found[n].sample, hit.position) << c.name << " at " << rate << ", hit " << n;
                // No detection may come before the hit starts, and each must come within two hops
                // of its audible attack.
                EXPECT_LT (found[n].sample, attack + 2 * OnsetDetector::hopSize) << c.name << " at " << rate << ", hit " << n;
            }
        }
    }
}

TEST (OnsetDetector, FollowsARecordedRockPattern)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "drum kit not installed";

    using Drum = DrumLoop::Drum;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto loop = DrumLoop::rockPattern (rate, 6.0);
        const auto mono = monoOf (loop);

        // Every eighth note has a hat; kicks and snares share their positions with one.
        std::vector<int> steps, lowDrumSteps;
        // Hat positions mark every step; kick and snare positions are kept apart for the low band.
        for (const auto& hit : loop.hits)
        {
            if (hit.drum == Drum::hat)
                steps.push_back (hit.position);
            else
                lowDrumSteps.push_back (hit.position);
        }

        Settings lowBand;
        // Only the upper edge changes; the lower stays at 20 Hz.
        lowBand.thresholdDb = 0.0f;
        lowBand.hiHz = 150.0f;
        struct Case
        {
            const char* name;
            Settings settings;
            const std::vector<int>& positions;
        };
        for (const auto& c : { Case { "full band", Settings {}, steps }, Case { "low band", lowBand, lowDrumSteps } })
        {
            OnsetDetector detector;
            configure (detector, rate, c.settings);
            const auto found = run (detector, mono);
            ASSERT_EQ (found.size(), c.positions.size()) << c.name << " at " << rate;
            for (size_t n = 0; n < found.size(); ++n)
            {
                // Within two hops of the step: the kick's recorded attack comes ~5.6 ms after its start.
                EXPECT_GE (found[n].sample, c.positions[n]) << c.name << " at " << rate;
                // At 48 kHz the allowance is 268 samples plus two hops of 512.
                EXPECT_LT (found[n].sample, c.positions[n] + (int) (0.0056 * rate) + 2 * OnsetDetector::hopSize)
                    << c.name << " at " << rate;
                // The detection sample minus peakOffset is where the peak lies, and it must not
                // come before this step.
                EXPECT_GE (found[n].sample - found[n].record.peakOffset, c.positions[n])
                    << "the peak lies in this hit, not the last one's tail";
            }
        }
    }
}
