#include "dsp/AwkwardMidi.h"
#include "support/AllocationCounter.h"
#include "support/DrumLoop.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
std::vector<float> impulseAt (int length, int position, float value = 1.0f)
{
    std::vector<float> signal ((size_t) length, 0.0f);
    signal[(size_t) position] = value;
    return signal;
}

int firstNonZero (const std::vector<float>& signal)
{
    for (size_t i = 0; i < signal.size(); ++i)
        if (signal[i] != 0.0f)
            return (int) i;
    return -1;
}

juce::MidiBuffer notesOn (std::initializer_list<int> notes)
{
    juce::MidiBuffer midi;
    int position = 0;
    for (int note : notes)
        midi.addEvent (juce::MidiMessage::noteOn (1 + position % 16, note, (juce::uint8) 100), position++);
    return midi;
}

/** Quiet noise, far below the detector's threshold, for a swell to be made of; hits are added to it. */
std::vector<float> quietNoise (int length)
{
    std::vector<float> noise ((size_t) length);
    juce::Random random (9);
    for (auto& x : noise)
        x = 0.01f * (2.0f * random.nextFloat() - 1.0f);
    return noise;
}

/** A click a quarter second over quiet noise. */
std::vector<float> clickTrain (int length)
{
    auto clicks = quietNoise (length);
    for (size_t i = 5000; i < clicks.size(); i += 12000)
        clicks[i] = 0.9f;
    return clicks;
}

/** How a processor with a Spectral swell (risers and tails, whose chord the harmony sets) is taken
    to the clicks it then renders: one silent block carrying `midi`, bypassed or not, and perhaps
    a second prepareToPlay. */
struct ChordRun
{
    float harmony;
    juce::MidiBuffer midi;
    bool bypassFirstBlock = false;
    bool prepareAgain = false;
};

std::vector<std::vector<float>> renderChordSwell (ChordRun run)
{
    ProcessorHarness h;
    h.set ("rsMode", 1.0f);
    h.set ("rsDirection", 2.0f);
    h.set ("rsHarmony", run.harmony);
    h.set ("vsEnable", 0.0f);
    h.set ("latencyMode", 0.0f);
    h.prepare();

    h.set ("bypass", run.bypassFirstBlock ? 1.0f : 0.0f);
    juce::AudioBuffer<float> silence (2, 64);
    silence.clear();
    h.processor.processBlock (silence, run.midi);
    h.set ("bypass", 0.0f);
    if (run.prepareAgain)
        h.prepare();

    const auto out = h.renderMono (clickTrain (48000));
    EXPECT_GT (h.processor.telemetry().swellEventsBuilt.load(), 3);
    return out;
}

constexpr float unison = 0.0f, fifth = 3.0f, playedChord = 8.0f;

/** Parameters at which neither module touches the dry signal. */
void makeDryOnly (ProcessorHarness& h)
{
    h.set ("rsEnable", 0.0f);
    h.set ("vsEnable", 0.0f);
}
/** Renders like ProcessorHarness::render, but from channels that lie one after the other in one
    allocation, each starting `offset` floats past an aligned address, as a host's buffers may. */
std::vector<std::vector<float>> renderFromHostMemory (ProcessorHarness& h, const std::vector<std::vector<float>>& input, int block,
                                                      int offset)
{
    const int length = (int) input[0].size();
    const int stride = block + 16;
    std::vector<std::vector<float>> output (input.size(), std::vector<float> ((size_t) length));
    juce::HeapBlock<float> memory ((size_t) (stride * (int) input.size()), true);
    std::vector<float*> channels;
    for (int ch = 0; ch < (int) input.size(); ++ch)
        channels.push_back (memory.get() + ch * stride + offset);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += block)
    {
        const int n = juce::jmin (block, length - start);
        for (size_t ch = 0; ch < input.size(); ++ch)
            std::copy (input[ch].begin() + start, input[ch].begin() + start + n, channels[ch]);
        juce::AudioBuffer<float> buffer (channels.data(), (int) channels.size(), n);
        h.processor.processBlock (buffer, midi);
        for (size_t ch = 0; ch < input.size(); ++ch)
            std::copy (channels[ch], channels[ch] + n, output[ch].begin() + start);
    }
    return output;
}
} // namespace

TEST (Processor, Identity)
{
    VeskAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Vesk");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 2.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (Processor, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool supported; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
    };
    VeskAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Processor, LatencyFollowsModeAndRate)
{
    struct Case { double rate; int mode; int samples; };
    const Case cases[] = {
        { 44100, 0, 11025 }, { 44100, 1, 26460 }, { 44100, 2, 66150 },
        { 48000, 0, 12000 }, { 48000, 1, 28800 }, { 48000, 2, 72000 },
        { 96000, 0, 24000 }, { 96000, 1, 57600 }, { 96000, 2, 144000 },
        { 22050, 0, 5513 }, // 5512.5 rounds away from zero
    };
    for (const auto& c : cases)
    {
        ProcessorHarness h (c.rate);
        h.set ("latencyMode", (float) c.mode);
        h.prepare();
        EXPECT_EQ (h.processor.getLatencySamples(), c.samples) << c.rate << " mode " << c.mode;
        EXPECT_EQ (h.processor.telemetry().latencySamples.load(), c.samples);
        // The ring holds the latency: an impulse comes out exactly that much later.
        makeDryOnly (h);
        const auto out = h.renderMono (impulseAt (c.samples + 100, 0), 4096);
        EXPECT_EQ (firstNonZero (out[0]), c.samples) << c.rate << " mode " << c.mode;
    }
}

TEST (Processor, LatencyChangesBeforePrepareStayZero)
{
    ProcessorHarness h;
    h.set ("latencyMode", 0.0f);
    h.set ("latencyMode", 1.0f);
    EXPECT_EQ (h.processor.getLatencySamples(), 0);
    EXPECT_EQ (h.processor.telemetry().latencySamples.load(), 0);
}

TEST (Processor, LatencyModeChangeWhilePreparedIsReportedAtOnce)
{
    ProcessorHarness h;
    h.prepare();
    EXPECT_EQ (h.processor.getLatencySamples(), 72000);
    h.set ("latencyMode", 0.0f);
    EXPECT_EQ (h.processor.getLatencySamples(), 12000);
}

TEST (Processor, DryPathIsDelayedByTheLatencyForAnyBlockSize)
{
    for (int block : { 1, 17, 512, 13000 })
    {
        ProcessorHarness h (48000.0, 2, block);
        makeDryOnly (h);
        h.set ("latencyMode", 0.0f);
        h.prepare();
        const auto out = h.renderMono (impulseAt (30000, 0), block);
        EXPECT_EQ (firstNonZero (out[0]), 12000) << "block " << block;
        EXPECT_EQ (firstNonZero (out[1]), 12000) << "block " << block;
        EXPECT_FLOAT_EQ (out[0][12000], 1.0f);
    }
}

TEST (Processor, PrepareAgainStartsFromSilence)
{
    ProcessorHarness h;
    makeDryOnly (h);
    h.set ("latencyMode", 0.0f);
    h.prepare();
    h.renderMono (std::vector<float> (6000, 0.5f));
    h.prepare(); // a host re-preparing without releasing
    const auto out = h.renderMono (std::vector<float> (12000, 0.0f));
    EXPECT_EQ (firstNonZero (out[0]), -1);
}

TEST (Processor, ReleaseResourcesSilencesTheDelayLine)
{
    ProcessorHarness h;
    makeDryOnly (h);
    h.set ("latencyMode", 0.0f);
    h.prepare();
    h.renderMono (std::vector<float> (6000, 0.5f));
    h.processor.releaseResources();
    const auto out = h.renderMono (std::vector<float> (12000, 0.0f));
    EXPECT_EQ (firstNonZero (out[0]), -1);
}

TEST (Processor, LatencyModeSwitchShortensTheDelayWithoutClearing)
{
    ProcessorHarness h (48000.0, 1, 512);
    makeDryOnly (h);
    h.prepare(); // High: 72000
    std::vector<float> ramp (80000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) (i + 1);
    h.renderMono (std::vector<float> (ramp.begin(), ramp.begin() + 40960));
    h.set ("latencyMode", 0.0f);
    const auto out = h.renderMono (std::vector<float> (ramp.begin() + 40960, ramp.end()));
    // The first block after the switch already reads 12000 samples back.
    EXPECT_FLOAT_EQ (out[0][0], ramp[40960 - 12000]);
}

TEST (Processor, BypassDelaysTheDrySignalAndFreezesEverythingElse)
{
    ProcessorHarness h;
    h.set ("latencyMode", 0.0f);
    h.set ("outputGain", -12.0f);
    h.set ("bypass", 1.0f);
    h.prepare();

    std::vector<float> noise (30000);
    juce::Random random (7);
    for (auto& x : noise)
        x = random.nextFloat() * 2.0f - 1.0f;
    noise[0] = 1.0f;

    const auto out = h.renderMono (noise, 333);
    for (int i = 12000; i < 30000; ++i)
        ASSERT_FLOAT_EQ (out[0][(size_t) i], noise[(size_t) (i - 12000)]) << i;
    EXPECT_EQ (h.processor.telemetry().inputLevel.load(), 0.0f);
    EXPECT_EQ (h.processor.telemetry().outputLevel.load(), 0.0f);
    EXPECT_EQ (h.processor.telemetry().onsetCount.load(), 0);
}

// The notes of a bypassed block are still taken: the chord they make plays once the bypass is off.
TEST (Processor, BypassedBlocksStillTakeTheirNotes)
{
    const auto played = renderChordSwell ({ playedChord, notesOn ({ 60, 67 }), true });
    EXPECT_EQ (played, renderChordSwell ({ fifth, {}, true }));
    EXPECT_NE (played, renderChordSwell ({ unison, {}, true }));
}

// Notes held on any channel give the "Played (MIDI)" harmony its chord: 60 and 67 stack a fifth.
TEST (Processor, MidiNotesReachTheSwellChord)
{
    const auto fifthChord = renderChordSwell ({ fifth, {} });
    EXPECT_EQ (renderChordSwell ({ playedChord, notesOn ({ 60, 67 }) }), fifthChord);
    const auto noNotes = renderChordSwell ({ playedChord, {} });
    EXPECT_EQ (noNotes, renderChordSwell ({ unison, {} })); // nothing held: one voice
    EXPECT_NE (noNotes, fifthChord);
}

TEST (Processor, PrepareToPlayReleasesHeldNotes)
{
    const auto released = renderChordSwell ({ playedChord, notesOn ({ 60, 67 }), false, true });
    EXPECT_EQ (released, renderChordSwell ({ unison, {}, false, true }));
    EXPECT_NE (released, renderChordSwell ({ fifth, {}, false, true }));
}

// SysEx, messages cut short and note bytes past 127 change no note, and the processor goes on intact.
TEST (Processor, SysExAndMalformedMidiChangeNothingButTheirNotes)
{
    auto midi = awkwardMidi(); // holds 64 and 66 among the malformed events
    for (int note = 128; note < 256; ++note)
    {
        const juce::uint8 noteOn[] { 0x90, (juce::uint8) note, 100 };
        midi.addEvent (noteOn, 3, 20);
    }
    const auto awkward = renderChordSwell ({ playedChord, midi });
    EXPECT_EQ (awkward, renderChordSwell ({ playedChord, notesOn ({ 64, 66 }) }));
    EXPECT_NE (awkward, renderChordSwell ({ playedChord, {} }));

    ProcessorHarness h;
    makeDryOnly (h);
    h.set ("latencyMode", 0.0f);
    h.prepare();
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    h.processor.processBlock (buffer, midi);
    // The dry path still comes out one look-ahead late, at full level.
    const auto out = h.renderMono (impulseAt (12100, 0, 0.5f));
    EXPECT_EQ (firstNonZero (out[0]), 12000);
    EXPECT_FLOAT_EQ (out[0][12000], 0.5f);
}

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

SwellAroundAClick renderSwellAroundAClick (float mix)
{
    constexpr int block = 512, latency = 12000, click = 20000; // the noise a look-ahead before it makes the swell
    ProcessorHarness h (48000.0, 1, block);
    h.set ("rsMode", 1.0f);
    h.set ("rsDirection", 2.0f); // a riser and a tail
    h.set ("rsLength", 1400.0f);
    h.set ("rsMix", mix);
    h.set ("vsEnable", 0.0f);
    h.set ("latencyMode", 0.0f);
    h.prepare();

    auto input = quietNoise (click + latency + 67200 + 4000);
    input[(size_t) click] = 0.9f;
    SwellAroundAClick result;
    result.wet.resize (input.size());
    juce::AudioBuffer<float> buffer (1, block);
    juce::MidiBuffer midi;
    for (int start = 0; start < (int) input.size(); start += block)
    {
        const int n = juce::jmin (block, (int) input.size() - start);
        buffer.setSize (1, n, false, false, true);
        std::copy (input.begin() + start, input.begin() + start + n, buffer.getWritePointer (0));
        h.processor.processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
        {
            const int at = start + i;
            result.wet[(size_t) at] = buffer.getSample (0, i) - (at >= latency ? input[(size_t) (at - latency)] : 0.0f);
        }
        const auto& onsets = h.processor.telemetry().blockOnsets;
        for (int o = 0; o < onsets.count; ++o)
            if (onsets.onsets[(size_t) o].swellFired)
            {
                result.hitOut = start + onsets.onsets[(size_t) o].position + latency;
                result.confirmDelay = onsets.onsets[(size_t) o].record.peakOffset;
            }
    }
    EXPECT_EQ (h.processor.telemetry().onsetCount.load(), 1);
    return result;
}
} // namespace

// "rsDirection", "rsLength", "latencyMode" and "rsMix" reach the swell: a riser as long as the
// look-ahead allows ends on the delayed click, a 1400 ms tail starts on it, both at the mix. The
// riser cannot start before the click is confirmed, a few milliseconds after its peak.
TEST (Processor, SwellParametersPlaceTheEventsAroundTheDelayedHit)
{
    const auto full = renderSwellAroundAClick (1.0f);
    ASSERT_GT (full.hitOut, 0);
    ASSERT_GT (full.confirmDelay, 0);
    ASSERT_LT (full.confirmDelay, 600);
    const int riserStart = full.hitOut - 12000 + full.confirmDelay, tailEnd = full.hitOut + 67200;
    // Both envelopes open from silence at the far ends; within a millisecond they are heard.
    const int first = firstNonZero (full.wet);
    const int last = (int) full.wet.size() - 1 - firstNonZero (std::vector<float> (full.wet.rbegin(), full.wet.rend()));
    EXPECT_GE (first, riserStart);
    EXPECT_LT (first, riserStart + 48);
    EXPECT_LT (last, tailEnd);
    EXPECT_GE (last, tailEnd - 48);

    const auto half = renderSwellAroundAClick (0.5f);
    ASSERT_EQ (half.hitOut, full.hitOut);
    for (size_t i = 0; i < full.wet.size(); ++i)
        ASSERT_NEAR (half.wet[i], 0.5f * full.wet[i], 1e-6f) << i;
}

// The module counters follow the enable switches alone: a failed roll or a mix of 0 still counts.
TEST (Processor, ModuleOnsetCountersFollowTheEnableSwitches)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "drum kit not installed";

    struct Case
    {
        bool swellOn, shapeOn;
        float probability, swellMix, shapeMix;
    };
    const Case cases[] = {
        { true, true, 0.0f, 0.5f, 1.0f },
        { true, false, 1.0f, 0.0f, 1.0f },
        { false, true, 1.0f, 0.5f, 0.0f },
        { false, false, 1.0f, 0.5f, 1.0f },
    };
    const auto loop = DrumLoop::rockPattern (48000.0, 2.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "swell " << c.swellOn << ", shape " << c.shapeOn << ", probability " << c.probability);
        ProcessorHarness h;
        h.set ("rsEnable", c.swellOn ? 1.0f : 0.0f);
        h.set ("vsEnable", c.shapeOn ? 1.0f : 0.0f);
        h.set ("probability", c.probability);
        h.set ("rsMix", c.swellMix);
        h.set ("vsMix", c.shapeMix);
        h.prepare();
        h.render (loop.channels());
        const int onsets = h.processor.telemetry().onsetCount.load();
        ASSERT_GT (onsets, 3);
        EXPECT_EQ (h.processor.telemetry().swellOnsetCount.load(), c.swellOn ? onsets : 0);
        EXPECT_EQ (h.processor.telemetry().shapeOnsetCount.load(), c.shapeOn ? onsets : 0);
    }
}

TEST (Processor, OutputDoesNotDependOnWhereTheHostsBuffersLie)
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
        std::vector<std::vector<float>> outputs[2];
        for (int offset : { 0, 1 })
        {
            ProcessorHarness h (c.rate, 2, c.block);
            h.set ("rsMode", c.engine);
            h.set ("rsDirection", 2.0f); // risers and tails
            h.set ("latencyMode", 0.0f);
            h.prepare();
            outputs[offset] = offset == 0 ? h.render (loop, c.block) : renderFromHostMemory (h, loop, c.block, offset);
            ASSERT_GT (h.processor.telemetry().swellOnsetCount.load(), 3);
        }
        for (size_t ch = 0; ch < 2; ++ch)
            ASSERT_EQ (outputs[0][ch], outputs[1][ch]) << "channel " << ch;
    }
}

// A hit's waiting tail whose time comes while the swell is switched off or silent is dropped, so
// switching it back on seconds later plays nothing of that hit; switched back on before its time, it
// plays on time. A click at 1.0 s, its tail due at 1.25 s, the swell silenced at 1.03 s.
TEST (Processor, WaitingSwellsPlayOnTimeOrNotAtAll)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480, click = 48000, silencedAt = 49440;
    struct Case
    {
        const char* id;
        float silent;
        int backAt;     // when the swell is heard again
        int sameFrom;   // from here on the output is that of the reference
        bool staysOff;  // the reference: silenced for good, or never silenced
    };
    const Case cases[] = {
        { "rsEnable", 0.0f, 192000, 192000, true }, { "rsMix", 0.0f, 192000, 192000, true },
        { "rsEnable", 0.0f, 52800, 60000, false },  { "rsMix", 0.0f, 52800, 60000, false },
    };
    auto input = quietNoise (240000);
    input[(size_t) click] = 0.9f;

    const auto render = [&] (const char* id, float silent, int offAt, int onAt)
    {
        ProcessorHarness h (rate, 1, block);
        h.set ("vsEnable", 0.0f);
        h.set ("rsDirection", 2.0f);
        h.set ("rsLength", 1400.0f);
        h.set ("rsMix", 1.0f);
        h.set ("latencyMode", 0.0f);
        h.prepare();
        std::vector<float> out;
        for (int start = 0; start < (int) input.size(); start += block)
        {
            if (start == offAt)
                h.set (id, silent);
            if (start == onAt)
                h.set (id, 1.0f);
            const auto piece = h.renderMono (std::vector<float> (input.begin() + start, input.begin() + start + block), block);
            out.insert (out.end(), piece[0].begin(), piece[0].end());
        }
        EXPECT_EQ (h.processor.telemetry().onsetCount.load(), 1);
        return out;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.id << " back at sample " << c.backAt);
        const auto out = render (c.id, c.silent, silencedAt, c.backAt);
        const auto reference = c.staysOff ? render (c.id, c.silent, silencedAt, -1) : render (c.id, c.silent, -1, -1);
        ASSERT_NE (out, render (c.id, 1.0f, -1, -1)) << "the swell is heard at all";
        for (size_t i = (size_t) c.sameFrom; i < out.size(); ++i)
            ASSERT_EQ (out[i], reference[i]) << "sample " << i;
    }
}

// Each channel is delayed on its own: none comes out early or in another's place.
TEST (Processor, EveryChannelIsDelayedApart)
{
    for (int channels : { 1, 2 })
    {
        ProcessorHarness h (48000.0, channels);
        makeDryOnly (h);
        h.set ("latencyMode", 0.0f);
        h.prepare();
        std::vector<std::vector<float>> input;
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
TEST (Processor, LongBlocksAtTheLongestLookaheadPassIntact)
{
    constexpr int block = 20000;
    ProcessorHarness h (192000.0, 2, block);
    makeDryOnly (h);
    h.prepare(); // "High": 1.5 s
    const int latency = h.processor.getLatencySamples();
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

TEST (Processor, MetersRiseAtOnceAndDecayPerBlock)
{
    ProcessorHarness h (48000.0, 2, 256);
    makeDryOnly (h);
    h.set ("latencyMode", 0.0f);
    h.set ("outputGain", -6.0f);
    h.prepare();

    std::vector<float> signal (256, 0.0f);
    signal[10] = -0.8f;
    h.renderMono (signal);
    EXPECT_FLOAT_EQ (h.processor.telemetry().inputLevel.load(), 0.8f);
    EXPECT_FLOAT_EQ (h.processor.telemetry().outputLevel.load(), 0.0f); // the hit is still in the look-ahead

    h.renderMono (std::vector<float> (256, 0.0f));
    EXPECT_FLOAT_EQ (h.processor.telemetry().inputLevel.load(), 0.8f * 0.96f);
}

TEST (Processor, OutputMeterReadsBeforeTheGain)
{
    ProcessorHarness h (48000.0, 1, 512);
    makeDryOnly (h);
    h.set ("latencyMode", 0.0f);
    h.set ("outputGain", -24.0f);
    h.prepare();
    // The last block is the first one in which the delayed signal comes out.
    const auto out = h.renderMono (std::vector<float> (12100, 0.5f));
    EXPECT_FLOAT_EQ (h.processor.telemetry().outputLevel.load(), 0.5f);
    EXPECT_NEAR (out[0][12050], 0.5f * std::pow (10.0f, -24.0f * 0.05f), 1e-6f);
}

TEST (Processor, OutputGainAtZeroDbLeavesTheSignalUnchanged)
{
    ProcessorHarness h (48000.0, 1, 100);
    makeDryOnly (h);
    h.set ("latencyMode", 0.0f);
    h.prepare();
    std::vector<float> signal (13000);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = std::sin ((float) i * 0.01f) * 0.7f;
    const auto out = h.renderMono (signal);
    for (int i = 12000; i < 13000; ++i)
        ASSERT_EQ (out[0][(size_t) i], signal[(size_t) (i - 12000)]);
}

TEST (Processor, EmptyBlocksAndChannelLessBuffersAreHarmless)
{
    ProcessorHarness h;
    h.prepare();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (2, 0);
    h.processor.processBlock (empty, midi);
    juce::AudioBuffer<float> noChannels (0, 64);
    h.processor.processBlock (noChannels, midi);
    EXPECT_EQ (h.processor.telemetry().onsetCount.load(), 0);
}

// A block without channels still lasts its samples: what went in before it comes out that much sooner.
TEST (Processor, ChannelLessBlocksMoveTimeOn)
{
    ProcessorHarness h;
    makeDryOnly (h);
    h.set ("latencyMode", 0.0f);
    h.prepare();
    h.renderMono (impulseAt (100, 0));
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (2, 0);
    h.processor.processBlock (empty, midi);
    juce::AudioBuffer<float> noChannels (0, 64);
    h.processor.processBlock (noChannels, midi);
    const auto out = h.renderMono (std::vector<float> (12000, 0.0f));
    EXPECT_EQ (firstNonZero (out[0]), 12000 - 100 - 64);
}

TEST (Processor, ProcessBlockDoesNotAllocate)
{
    if (! AllocationScope::isAvailable())
        GTEST_SKIP() << "allocations are not countable in this build";

    ProcessorHarness h;
    h.prepare();
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    juce::Random random (3);

    AllocationScope scope;
    for (int block = 0; block < 200; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, (i % 4800 == 0) ? 0.9f : random.nextFloat() * 0.01f);
        h.processor.processBlock (buffer, midi);
    }
    EXPECT_EQ (scope.allocations(), 0);
}

// A host may send a block longer than it announced; it is rendered in pieces, never on a heap scratch.
TEST (Processor, BlocksLongerThanPreparedDoNotAllocate)
{
    if (! AllocationScope::isAvailable())
        GTEST_SKIP() << "allocations are not countable in this build";

    ProcessorHarness h (48000.0, 2, 512);
    h.prepare();
    constexpr int longBlock = 20000;
    juce::AudioBuffer<float> buffer (2, longBlock);
    juce::MidiBuffer midi;
    juce::Random random (5);

    AllocationScope scope;
    for (int block = 0; block < 6; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < longBlock; ++i)
                buffer.setSample (ch, i, (i % 4800 == 0) ? 0.9f : random.nextFloat() * 0.01f);
        h.processor.processBlock (buffer, midi);
    }
    EXPECT_EQ (scope.allocations(), 0);
    EXPECT_GT (h.processor.telemetry().shapeVoicesStarted.load(), 5) << "the hits were heard";
}

// JUCE 7 keeps a message longer than 8 bytes on the heap, so the MIDI scan reads raw bytes.
TEST (Processor, ProcessBlockDoesNotAllocateForSysExOrMalformedMidi)
{
    if (! AllocationScope::isAvailable())
        GTEST_SKIP() << "allocations are not countable in this build";

    ProcessorHarness h;
    h.prepare();
    juce::AudioBuffer<float> buffer (2, 512);
    auto midi = awkwardMidi();

    AllocationScope scope;
    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        h.processor.processBlock (buffer, midi);
    }
    EXPECT_EQ (scope.allocations(), 0);
}
