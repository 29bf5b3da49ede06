/*
 * Runs the engine's OnsetDetector and a plain per-sample version side by side on a noisy drum
 * loop, requiring them to agree on every decision and on how each hit is described. The plain
 * detector keeps a 1024-sample circular history; on every 256th sample it applies a Hann window,
 * takes JUCE's frequency-only transform, sums the positive magnitude rises inside the band as
 * flux, and fires when the flux per bin beats an adaptive limit and the minimum interval has
 * passed. On a hit it fills its OnsetRecord with strength, peak offset, loudness and brightness.
 * Six settings cases cover default, swapped, past-Nyquist, single-bin and full bands.
 */
#include "dsp/OnsetDetector.h"
#include "support/DrumLoop.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
/** The detector written the plain way: one sample at a time, a copied frame and JUCE's own
    frequency-only transform. The engine's version pushes runs of samples and uses its own FFT; both
    must find the same hits and describe them the same way. */
class PlainOnsetDetector
{
public:
    // The rate serves only to turn milliseconds and hertz into samples and bins.
    explicit PlainOnsetDetector (double rate) : sampleRate (rate)
    {
        // With normalise false the Hann coefficients stay unscaled, zero at both ends and near one
        // in the middle.
        juce::dsp::WindowingFunction<float>::fillWindowingTables (window, 1024, juce::dsp::WindowingFunction<float>::hann, false);
    }

    void updateSettings (float newThresholdDb, float newSensitivity, float minIntervalMs, float newKnee, float loHz, float hiHz)
    {
        thresholdDb = newThresholdDb;
        sensitivity = juce::jlimit (0.0f, 1.0f, newSensitivity);
        knee = juce::jlimit (0.0f, 1.0f, newKnee);
        // Example: 100 ms at 48 kHz rounds to 4800 samples.
        minIntervalSamples = (int) std::round ((double) minIntervalMs * sampleRate * 0.001);

        // One bin spans rate / 1024 hertz: 46.875 Hz at 48 kHz.
        const double binHz = sampleRate * 0.0009765625;
        const double nyquist = 0.5 * sampleRate;
        double a = juce::jlimit (0.0, nyquist, (double) loHz);
        double b = juce::jlimit (0.0, nyquist, (double) hiHz);
        // Swapping lets the edges be given in either order.
        if (a > b)
            std::swap (a, b);
        bandLowBin = juce::jlimit (0, 511, (int) std::floor (a / binHz));
        // The low edge rounds down, the high edge rounds up, and the high bin is never below the
        // low one, so a band always has at least one bin. At 48 kHz, 100 to 5000 Hz gives 2.13
        // down to 2 and 106.67 up to 107.
        bandHighBin = juce::jmax (bandLowBin, juce::jlimit (0, 511, (int) std::ceil (b / binHz)));
    }

    bool push (float x)
    {
        history[historyPos] = x;
        historyPos = (historyPos + 1) % 1024;
        // The first frame is analysed on the 256th push and then on every 256th after it; a hit is
        // reported on the sample that completes the hop.
        const int hopBefore = hopCounter++;
        ++samplesSinceOnset;
        if (hopBefore < 255)
            return false;
        hopCounter = 0;

        // The frequency-only transform works in place on twice the FFT size, hence 2048 zeroed
        // floats.
        float frame[2048]{};
        // Starting at historyPos reads from oldest to newest; before 1024 pushes the older part is
        // the history's initial zeros.
        for (int k = 0; k < 1024; ++k)
            frame[k] = history[(historyPos + k) % 1024] * window[k];
        fft.performFrequencyOnlyForwardTransform (frame, false);

        float flux = 0.0f;
        for (int k = 0; k < 512; ++k)
        {
            const float d = frame[k] - previousMagnitudes[k];
            if (d > 0.0f && bandLowBin <= k && k <= bandHighBin)
                flux += d;
            // Every bin's magnitude is remembered, whether or not it lies in the band.
            previousMagnitudes[k] = frame[k];
        }
        const int nBins = std::max (1, bandHighBin - bandLowBin + 1);
        const float normFlux = flux / (float) nBins;
        // The average gives a weight of 0.985 to its old value and close to 0.015 to the new flux.
        // It is updated before the comparison, so this frame's flux already raises its own limit.
        fluxAverage = 0.985f * fluxAverage + 0.0149999857f * normFlux;
        // The threshold in decibels becomes an amplitude floor, 10^(dB/20), so -24 dB gives about
        // 0.063; at -100 dB and below there is no floor.
        const float floor = thresholdDb > -100.0f ? std::pow (10.0f, thresholdDb * 0.05f) : 0.0f;
        // Sensitivity sets the multiple of the average: 5.2 at 0, 3.2 at 0.5 and 1.2 at 1.
        const float limit = std::max (fluxAverage * ((1.0f - sensitivity) * 4.0f + 1.2f), floor);
        // A frame that comes too soon after the last onset is rejected only after the flux and the
        // average have been updated.
        if (! (normFlux > limit) || samplesSinceOnset < minIntervalSamples)
            return false;

        samplesSinceOnset = 0;
        measureStrength (normFlux, limit);
        locatePeak();
        measureLoudnessAndBrightness (frame, nBins);
        return true;
    }

    OnsetRecord record;
    int bandLowBin = 0;
    int bandHighBin = 511;

private:
    void measureStrength (float normFlux, float limit)
    {
        record.strength = 1.0f;
        if (knee <= 0.0001f)
            return;
        // Example: knee 0.25 and flux 1.25 times the limit give an excess of 0.25 over a width of
        // 0.5, so t is 0.5 and the smoothstep gives a strength of 0.5.
        const float excess = limit > 0.000000001f ? (normFlux - limit) / limit : 1.0f;
        const float width = 2.0f * knee > 0.000001f ? 2.0f * knee : 0.000001f;
        const float t = juce::jlimit (0.0f, 1.0f, excess / width);
        record.strength = t * t * (3.0f - 2.0f * t);
    }

    void locatePeak()
    {
        record.peakOffset = 0;
        // 12 ms, truncated, is 576 samples at 48 kHz and 529 at 44.1 kHz; the search never goes
        // past the 1024 samples held.
        const int n = (int) (sampleRate * 0.012);
        float best = -1.0f;
        for (int k = 0; k < std::min (n, 1024); ++k)
        {
            // k = 0 is the newest sample, and the double modulo keeps the index non-negative.
            // Because the comparison is strict, the newest of equal magnitudes wins.
            const float value = std::abs (history[((historyPos - 1 - k) % 1024 + 1024) % 1024]);
            if (value > best)
            {
                best = value;
                record.peakOffset = k;
            }
        }
    }

    void measureLoudnessAndBrightness (const float* frame, int nBins)
    {
        float sum = 0.0f;
        float weighted = 0.0f;
        for (int k = bandLowBin; k <= bandHighBin; ++k)
        {
            sum += frame[k];
            weighted += (float) k * frame[k];
        }
        const float bandMean = sum / (float) nBins;
        // The level peak decays by 0.95 only when an onset is measured, then rises to the current
        // band mean: hits of 1.0 and then 0.5 give loudness 1 and then 0.5 / 0.95.
        levelPeak = std::max (levelPeak * 0.95f, bandMean);
        record.loudness = juce::jlimit (0.0f, 1.0f, bandMean / std::max (levelPeak, 0.000000001f));
        // A band with no energy puts the centroid on the low edge, so brightness is 0.
        const float centroid = sum > 0.000000001f ? weighted / sum : (float) bandLowBin;
        // Spans of 0 or 1 bin use a width of 1, so a two-bin band with equal magnitudes puts the
        // centroid half a bin up and gives brightness 0.5.
        const int width = bandHighBin - bandLowBin >= 2 ? bandHighBin - bandLowBin : 1;
        record.brightness = juce::jlimit (0.0f, 1.0f, (centroid - (float) bandLowBin) / (float) width);
    }

    juce::dsp::FFT fft{ 10 };
    float window[1024]{};
    float history[1024]{};
    int historyPos = 0;
    int hopCounter = 0;
    float previousMagnitudes[512]{};
    float fluxAverage = 0.0f;
    // A tiny starting peak gives the first onset a loudness of 1 unless its band mean is smaller
    // still.
    float levelPeak = 0.000001f;
    float knee = 0.0f;
    double sampleRate;
    float thresholdDb = -24.0f;
    float sensitivity = 0.5f;
    int minIntervalSamples = 4800;
    // A large starting count lets the very first frame fire whatever the interval.
    int samplesSinceOnset = 1 << 24;
};
} // namespace

TEST (OnsetDetectorReference, DecidesAndDescribesEveryHitAsThePlainAlgorithm)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "drum kit not installed";

    struct Case
    {
        double rate;
        float thresholdDb, sensitivity, minIntervalMs, knee, loHz, hiHz;
    };
    const Case cases[] = {
        { 48000.0, -24.0f, 0.5f, 100.0f, 0.0f, 20.0f, 20000.0f },   // defaults
        { 44100.0, -40.0f, 0.8f, 30.0f, 0.5f, 5000.0f, 100.0f },    // edges swapped
        { 96000.0, -100.0f, 1.0f, 10.0f, 1.0f, 40.0f, 200.0f },     // no floor, full knee
        { 48000.0, -60.0f, 0.0f, 250.0f, 0.3f, 2000.0f, 30000.0f }, // upper edge past Nyquist
        { 22050.0, -30.0f, 0.7f, 60.0f, 0.7f, 300.0f, 300.0f },     // empty band: one bin
        { 44100.0, -50.0f, 0.9f, 20.0f, 0.2f, 0.0f, 100000.0f },    // everything
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, band " << c.loHz << " to " << c.hiHz);
        const auto loop = DrumLoop::rockPattern (c.rate, 6.0, 137.0, 0.7f);
        juce::Random noise (5);

        OnsetDetector detector;
        detector.prepare (c.rate);
        detector.updateSettings (c.thresholdDb, c.sensitivity, c.minIntervalMs, c.knee, c.loHz, c.hiHz);
        PlainOnsetDetector plain (c.rate);
        plain.updateSettings (c.thresholdDb, c.sensitivity, c.minIntervalMs, c.knee, c.loHz, c.hiHz);
        EXPECT_EQ (detector.getBandLowBin(), plain.bandLowBin);
        EXPECT_EQ (detector.getBandHighBin(), plain.bandHighBin);

        int onsets = 0;
        for (int i = 0; i < loop.audio.getNumSamples(); ++i)
        {
            // Both detectors get the same mono mix with a little seeded noise.
            const float x = 0.5f * (loop.audio.getSample (0, i) + loop.audio.getSample (1, i)) + 0.01f * (noise.nextFloat() - 0.5f);
            const bool found = detector.pushSample (x);
            // ASSERT ends the case at the first sample where the decisions differ, because the
            // states no longer match after that.
            ASSERT_EQ (found, plain.push (x)) << "at sample " << i;
            if (! found)
                continue;

            ++onsets;
            EXPECT_EQ (detector.record().peakOffset, plain.record.peakOffset);
            // The two transforms round differently in the last bits.
            EXPECT_NEAR (detector.record().strength, plain.record.strength, 1.0e-4f);
            EXPECT_NEAR (detector.record().loudness, plain.record.loudness, 1.0e-4f);
            EXPECT_NEAR (detector.record().brightness, plain.record.brightness, 1.0e-4f);
        }
        // More than ten onsets, so the agreement covers a real number of hits.
        EXPECT_GT (onsets, 10);
    }
}
