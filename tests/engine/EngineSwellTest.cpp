// Where the chain plays a hit's swell events, and what becomes of events waiting while the swell is
// switched off or silent.
#include "engine/EngineHarness.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

using namespace TestSignals;

namespace
{
/** What a swell adds to the dry path for one click over quiet noise: the output less the input
    delayed by the "Low" look-ahead, and where the click reaches the output (-1 when no swell fired
    for it). */
struct SwellAroundAClick
{
    std::vector<float> wet;
    int hitOut = -1;
    int confirmDelay = 0; // samples from the click's peak to the one that confirmed it
};

SwellAroundAClick renderSwellAroundAClick (float mix, const std::function<void (EngineHarness&)>& configure = {})
{
    constexpr int block = 512, latency = 12000, click = 20000; // the noise a look-ahead before it makes the swell
    EngineHarness h (48000.0, 1, block);
    h.parameters.set<SwellParameters::mode> (1.0f);
    h.parameters.set<SwellParameters::direction> (2.0f); // a riser and a tail
    h.parameters.set<SwellParameters::length> (1400.0f);
    h.parameters.set<SwellParameters::mix> (mix);
    h.parameters.set<ShapeParameters::enable> (0.0f);
    if (configure)
        configure (h);
    h.prepare (EngineHarness::lowLatency);

    auto input = quietNoise (click + latency + 67200 + 4000);
    input[(size_t) click] = 0.9f;
    SwellAroundAClick result;
    result.wet.resize (input.size());
    juce::AudioBuffer<float> buffer (1, block);
    for (int start = 0; start < (int) input.size(); start += block)
    {
        const int n = juce::jmin (block, (int) input.size() - start);
        buffer.setSize (1, n, false, false, true);
        std::copy (input.begin() + start, input.begin() + start + n, buffer.getWritePointer (0));
        h.process (buffer);
        for (int i = 0; i < n; ++i)
        {
            const int at = start + i;
            result.wet[(size_t) at] = buffer.getSample (0, i) - (at >= latency ? input[(size_t) (at - latency)] : 0.0f);
        }
        const auto& onsets = h.telemetry().blockOnsets;
        for (int o = 0; o < onsets.count; ++o)
            if (onsets.onsets[(size_t) o].swellFired)
            {
                result.hitOut = start + onsets.onsets[(size_t) o].position + latency;
                result.confirmDelay = onsets.onsets[(size_t) o].record.peakOffset;
            }
    }
    EXPECT_EQ (h.telemetry().onsetCount.load(), 1);
    return result;
}
/** Whether the swell sounds from the start of a riser as long as the "Low" look-ahead allows (it
    cannot start before the click is confirmed) to the end of a tail of `tailSamples`: both envelopes
    open from silence at the far ends, and within a millisecond they are heard. */
testing::AssertionResult riserAndTailSpan (const SwellAroundAClick& swell, int tailSamples)
{
    const int riserStart = swell.hitOut - 12000 + swell.confirmDelay, tailEnd = swell.hitOut + tailSamples;
    const int first = firstNonZero (swell.wet);
    const int last = (int) swell.wet.size() - 1 - firstNonZero (std::vector<float> (swell.wet.rbegin(), swell.wet.rend()));
    if (first < riserStart || first >= riserStart + 48 || last >= tailEnd || last < tailEnd - 48)
        return testing::AssertionFailure() << "the swell sounds from " << first << " to " << last << "; the riser starts at " << riserStart
                                           << ", the tail ends at " << tailEnd;
    return testing::AssertionSuccess();
}
} // namespace

// "rsDirection", "rsLength", the look-ahead and "rsMix" reach the swell: a riser as long as the
// look-ahead allows ends on the delayed click, a 1400 ms tail starts on it, both at the mix. The
// riser cannot start before the click is confirmed, a few milliseconds after its peak.
TEST (EngineSwell, SwellParametersPlaceTheEventsAroundTheDelayedHit)
{
    const auto full = renderSwellAroundAClick (1.0f);
    ASSERT_GT (full.hitOut, 0);
    ASSERT_GT (full.confirmDelay, 0);
    ASSERT_LT (full.confirmDelay, 600);
    EXPECT_TRUE (riserAndTailSpan (full, 67200));

    const auto half = renderSwellAroundAClick (0.5f);
    ASSERT_EQ (half.hitOut, full.hitOut);
    for (size_t i = 0; i < full.wet.size(); ++i)
        ASSERT_NEAR (half.wet[i], 0.5f * full.wet[i], 1e-6f) << i;
}

// Synced, the swell lasts the note value at the host's tempo: a quarter note at 120 BPM gives a 500 ms
// tail, while the riser is still cut to the look-ahead.
TEST (EngineSwell, ASyncedSwellLastsItsNoteValueAndTheRiserStaysWithinTheLookahead)
{
    const auto synced = renderSwellAroundAClick (1.0f, [] (EngineHarness& h) {
        h.parameters.set<SwellParameters::sync> (9.0f); // "1/4"
        h.hostBpm = 120.0;
    });
    ASSERT_STREQ (NoteValues::syncNames[9], "1/4");
    ASSERT_GT (synced.hitOut, 0);
    EXPECT_TRUE (riserAndTailSpan (synced, 24000));
}

// A hit's waiting tail whose time comes while the swell is switched off or silent is dropped, so
// switching it back on seconds later plays nothing of that hit; switched back on before its time, it
// plays on time. A click at 1.0 s, its tail due at 1.25 s, the swell silenced at 1.03 s.
TEST (EngineSwell, WaitingSwellsPlayOnTimeOrNotAtAll)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480, click = 48000, silencedAt = 49440;
    const auto enable = SnapshotEntry::of<SwellParameters::enable>(), mix = SnapshotEntry::of<SwellParameters::mix>();
    struct Case
    {
        SnapshotEntry parameter;
        float silent;
        int backAt;     // when the swell is heard again
        int sameFrom;   // from here on the output is that of the reference
        bool staysOff;  // the reference: silenced for good, or never silenced
    };
    const Case cases[] = {
        { enable, 0.0f, 192000, 192000, true }, { mix, 0.0f, 192000, 192000, true },
        { enable, 0.0f, 52800, 60000, false },  { mix, 0.0f, 52800, 60000, false },
    };
    auto input = quietNoise (240000);
    input[(size_t) click] = 0.9f;

    const auto render = [&] (SnapshotEntry parameter, float silent, int offAt, int onAt)
    {
        EngineHarness h (rate, 1, block);
        h.parameters.set<ShapeParameters::enable> (0.0f);
        h.parameters.set<SwellParameters::direction> (2.0f);
        h.parameters.set<SwellParameters::length> (1400.0f);
        h.parameters.set<SwellParameters::mix> (1.0f);
        h.prepare (EngineHarness::lowLatency);
        std::vector<float> out;
        for (int start = 0; start < (int) input.size(); start += block)
        {
            if (start == offAt)
                h.parameters[parameter.position] = silent;
            if (start == onAt)
                h.parameters[parameter.position] = 1.0f;
            const auto piece = h.renderMono (std::vector<float> (input.begin() + start, input.begin() + start + block), block);
            out.insert (out.end(), piece[0].begin(), piece[0].end());
        }
        EXPECT_EQ (h.telemetry().onsetCount.load(), 1);
        return out;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.parameter.id << " back at sample " << c.backAt);
        const auto out = render (c.parameter, c.silent, silencedAt, c.backAt);
        const auto reference = c.staysOff ? render (c.parameter, c.silent, silencedAt, -1) : render (c.parameter, c.silent, -1, -1);
        ASSERT_NE (out, render (c.parameter, 1.0f, -1, -1)) << "the swell is heard at all";
        for (size_t i = (size_t) c.sameFrom; i < out.size(); ++i)
            ASSERT_EQ (out[i], reference[i]) << "sample " << i;
    }
}
