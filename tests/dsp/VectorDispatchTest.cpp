#include "SwellFixture.h"

#include "dsp/VectorDispatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
/** The first sample whose bits differ between the two, or -1. */
int firstDifferentBits (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (int) i;
    return a.size() == b.size() ? -1 : (int) std::min (a.size(), b.size());
}
} // namespace

using VectorVersions = SwellFixture;

TEST_F (VectorVersions, AvxAndPlainVersionsPlayTheSameBits)
{
    if (! VectorDispatch::processorRunsWide())
        GTEST_SKIP() << "only the plain versions run here: no AVX2 (x86-64-v3) processor, or a build without the AVX2 versions";

    // A riser and a tail from each engine, played block by block as the processor plays them. Between
    // them the cases reach every dispatched function: the Reverb engine's render and its backwards
    // and forwards reads through a sweep, the Spectral engine's synthesis with and without a sweep, and
    // the shaping with and without the band and colour filters, in stereo and mono.
    struct Case
    {
        const char* what;
        int mode;
        float pitch, colour, loHz, hiHz, harmony;
        int channels;
    };
    const Case cases[] = {
        { "reverb, no sweep", 0, 0.0f, 0.0f, 20.0f, 20000.0f, 0.0f, 2 },
        { "reverb, sweep up, filters", 0, 7.0f, 0.4f, 200.0f, 5000.0f, 0.0f, 2 },
        { "reverb, sweep down, mono", 0, -12.0f, 0.6f, 20.0f, 20000.0f, 0.0f, 1 },
        { "spectral unison, no sweep", 1, 0.0f, 0.0f, 20.0f, 20000.0f, 0.0f, 2 },
        { "spectral major, sweep up, band", 1, 5.0f, 0.0f, 300.0f, 3000.0f, 5.0f, 2 },
        { "spectral octave, sweep down, mono", 1, -9.0f, 0.7f, 20.0f, 20000.0f, 1.0f, 1 },
    };
    constexpr int offset = 100;
    constexpr float lengthMs = 700.0f;
    const int played = offset + lowLatency + DspMath::millisecondsToSamples (lengthMs, rate) + block;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto play = [&] {
            prepareAt (rate, c.channels);
            fillRingWithNoise();
            settings.set<SwellParameters::mode> ((float) c.mode);
            settings.set<SwellParameters::direction> (2.0f); // both
            settings.set<SwellParameters::length> (lengthMs);
            settings.set<SwellParameters::pitch> (c.pitch);
            settings.set<SwellParameters::colour> (c.colour);
            settings.set<SwellParameters::loHz> (c.loHz);
            settings.set<SwellParameters::hiHz> (c.hiHz);
            settings.set<SwellParameters::harmony> (c.harmony);
            apply();
            swell->startEvents (true, true, offset, lowLatency, ring, 1.0f, 0.8f);
            return playOut (played, c.channels);
        };

        const auto wide = play();
        std::vector<std::vector<float>> plain;
        VectorDispatch::withPlainVersions ([&] { plain = play(); });

        for (int ch = 0; ch < c.channels; ++ch)
        {
            EXPECT_GT (rms (wide[(size_t) ch]), 0.001) << "channel " << ch;
            EXPECT_EQ (firstDifferentBits (wide[(size_t) ch], plain[(size_t) ch]), -1) << "channel " << ch;
        }
    }
}
