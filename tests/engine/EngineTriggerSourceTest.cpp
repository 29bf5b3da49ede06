// Hits from another track: the key input's clicks, or MIDI note-ons, instead of the track's own.
#include "engine/EngineHarness.h"

#include <gtest/gtest.h>

namespace
{
// Every signal here is 60000 samples, 1.25 s at this rate, and each render stops there.
constexpr double rate = 48000.0;
constexpr int length = 60000;

struct Hit
{
    // Block start plus the onset's position within the block, so it is in input time and is not
    // shifted by any latency.
    juce::int64 peak; // in the input's samples
    float loudness;
};

/** One click of 0.9 at each position, silence elsewhere. */
std::vector<float> clicksAt (const std::vector<int>& positions)
{
    // Each position must lie in 0..length-1, because the write is not bounds-checked.
    std::vector<float> signal (length, 0.0f);
    for (const int position : positions)
        signal[(size_t) position] = 0.9f;
    return signal;
}

/** A steady 200 Hz tone at 0.5: loud, but never a hit. */
std::vector<float> steadyTone()
{
    // At 48 kHz the tone repeats every 240 samples and keeps the same level throughout.
    std::vector<float> signal (length);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = 0.5f * std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * (double) i / rate);
    return signal;
}

/** Renders `main` (and `key`, when given) in blocks with the note-ons of `notes` (sample, velocity), and
    collects every block's hits in input time. */
std::vector<Hit> hitsOf (int source, const std::vector<float>& main, const std::vector<float>* key, const std::vector<std::pair<int, int>>& notes,
                         int block)
{
    EngineHarness h (rate, 2, block);
    h.parameters.set<TriggerParameters::source> ((float) source);
    h.prepare();
    std::vector<Hit> found;
    juce::AudioBuffer<float> audio (2, block), keyAudio (2, block);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += block)
    {
        // The last block can be short: with 4096-sample blocks, 60000 is 14 × 4096 + 2656. The
        // setSize call resizes in place without reallocating.
        const int n = juce::jmin (block, length - start);
        audio.setSize (2, n, false, false, true);
        keyAudio.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
        {
            // Both channels get the same mono signal.
            audio.copyFrom (ch, 0, main.data() + start, n);
            if (key != nullptr)
                keyAudio.copyFrom (ch, 0, key->data() + start, n);
        }
        midi.clear();
        for (const auto& [at, velocity] : notes)
            if (at >= start && at < start + n)
                midi.addEvent (juce::MidiMessage::noteOn (1 + at % 16, 60 + at % 7, (juce::uint8) velocity), at - start);
        // A null key pointer stands for a host with no key bus.
        h.engine.process ({ audio, midi, key != nullptr ? &keyAudio : nullptr }, h.parameters);
        const auto& onsets = h.telemetry().blockOnsets;
        for (int i = 0; i < onsets.count; ++i)
            found.push_back ({ start + onsets.onsets[(size_t) i].position, onsets.onsets[(size_t) i].record.loudness });
    }
    return found;
}

std::vector<juce::int64> peaksOf (const std::vector<Hit>& hits)
{
    std::vector<juce::int64> peaks;
    for (const auto& hit : hits)
        peaks.push_back (hit.peak);
    return peaks;
}
} // namespace

TEST (EngineTriggerSource, KeyClicksFireOverASteadyTrackAndTheTracksOwnClicksDoNot)
{
    const std::vector<int> keyClicks { 1000, 20480, 47999 };
    const auto key = clicksAt (keyClicks);
    const auto tone = steadyTone();
    const auto trackClicks = clicksAt ({ 5000, 30000 });
    const auto silence = std::vector<float> (length, 0.0f);
    for (int block : { 64, 512, 4096 })
    {
        // 20480 falls exactly on a block start for 512 and 4096. 47999 is the last sample of a
        // 64-sample block.
        EXPECT_EQ (peaksOf (hitsOf (TriggerParameters::sourceKey, tone, &key, {}, block)), std::vector<juce::int64> (keyClicks.begin(), keyClicks.end()))
            << "blocks of " << block;
        // A silent key gives no hits, even though the track itself has clicks.
        EXPECT_TRUE (hitsOf (TriggerParameters::sourceKey, trackClicks, &silence, {}, block).empty()) << "blocks of " << block;
        EXPECT_TRUE (hitsOf (TriggerParameters::sourceKey, trackClicks, nullptr, {}, block).empty()) << "no key from the host";
        // With Input selected, the track's clicks count and the key is ignored.
        EXPECT_EQ (hitsOf (TriggerParameters::sourceInput, trackClicks, &key, {}, block).size(), 2u) << "the input still counts with Input";
    }
}

TEST (EngineTriggerSource, EachNoteOnIsAHitAtItsOwnSampleWithItsVelocityAsLoudness)
{
    // 100 ms minimum interval (the default): the chord at 20000 is one hit, the note 30 samples after
    // 40000 none, the velocity-0 note-on no note at all.
    const std::vector<std::pair<int, int>> notes { { 700, 127 }, { 20000, 64 }, { 20000, 100 }, { 20001, 90 },
                                                   { 40000, 32 }, { 40030, 127 }, { 52000, 0 }, { 59999, 1 } };
    const auto tone = steadyTone();
    // Sizes run from one sample per block to the whole signal in a single block.
    for (int block : { 1, 64, 512, 4096, 60000 })
    {
        const auto hits = hitsOf (TriggerParameters::sourceMidi, clicksAt ({ 10000 }), nullptr, notes, block);
        // At 48 kHz, 100 ms is 4800 samples. The chord at 20000 and 20001 merges into one hit, and
        // 40030 falls inside the interval. Velocity 0 at 52000 gives nothing, and 59999 is 19999
        // samples after 40000. The track's own click at 10000 is ignored.
        ASSERT_EQ (peaksOf (hits), (std::vector<juce::int64> { 700, 20000, 40000, 59999 })) << "blocks of " << block;
        EXPECT_EQ (hits[0].loudness, 1.0f);
        // The merged chord takes the velocity of its first note-on, 64, not the loudest one, 100.
        EXPECT_EQ (hits[1].loudness, 64.0f / 127.0f);
        EXPECT_EQ (hits[2].loudness, 32.0f / 127.0f);
        EXPECT_EQ (hits[3].loudness, 1.0f / 127.0f);
    }
}

TEST (EngineTriggerSource, WhatTheHostHandsOverAsKeyIsHeardOrReportedMissing)
{
    // Clicks at 1000 and 30000; NaN and infinity between them must not stop the detector hearing the second.
    auto dirtyKey = clicksAt ({ 1000, 30000 });
    dirtyKey[5000] = std::numeric_limits<float>::quiet_NaN();
    dirtyKey[5001] = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        int keyChannels, keySamplesShort;
        bool withKey;
        size_t hits;
        bool arrives;
    };
    const Case cases[] = {
        { "a stereo key with NaN and infinity", 2, 0, true, 2, true },
        { "a mono key", 1, 0, true, 2, true },
        { "a key of fewer samples than the block", 2, 1, true, 0, false },
        { "a key bus with no channels", 0, 0, true, 0, false },
        { "no key bus", 2, 0, false, 0, false },
    };
    constexpr int block = 512;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineHarness h (rate, 2, block);
        h.parameters.set<TriggerParameters::source> ((float) TriggerParameters::sourceKey);
        h.prepare();
        // A short key buffer, or one with zero channels, counts as a key that did not arrive.
        juce::AudioBuffer<float> audio (2, block), keyAudio (c.keyChannels, block - c.keySamplesShort);
        juce::MidiBuffer midi;
        size_t hits = 0;
        bool arrivedEveryBlock = true;
        float loudestKey = 0.0f;
        // Only whole blocks are played: 117 × 512 = 59904 samples, which still covers both clicks.
        for (int start = 0; start + block <= length; start += block)
        {
            audio.clear();
            // Every key channel gets the same signal; with zero channels nothing is copied.
            for (int ch = 0; ch < keyAudio.getNumChannels(); ++ch)
                keyAudio.copyFrom (ch, 0, dirtyKey.data() + start, keyAudio.getNumSamples());
            h.engine.process ({ audio, midi, c.withKey ? &keyAudio : nullptr }, h.parameters);
            hits += (size_t) h.telemetry().blockOnsets.count;
            // The flag must hold in every block, so a single block reported without a key makes
            // the case count as not arriving.
            arrivedEveryBlock = arrivedEveryBlock && h.telemetry().keyArrived.load();
            loudestKey = juce::jmax (loudestKey, h.telemetry().keyLevel.load());
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_TRUE (std::isfinite (audio.getMagnitude (ch, 0, block)));
        }
        EXPECT_EQ (hits, c.hits);
        EXPECT_EQ (arrivedEveryBlock, c.arrives);
        // A key that arrives must have been metered at the click's 0.9, which is above 0.5, and
        // that reading must be finite.
        EXPECT_EQ (loudestKey > 0.5f && std::isfinite (loudestKey), c.arrives) << loudestKey;
    }
}
