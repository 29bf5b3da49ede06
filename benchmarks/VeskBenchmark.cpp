// Prints what Vesk costs on a real drum loop: real-time factors per setting, the block that renders
// the heaviest hit, the cost of every block around heaviest hits, an eight-instance drum bus, and the
// render cost of one heaviest hit in each engine. It plays the engine with the settings a host, a
// factory preset or a parameter change would give the plug-in, as the renderer does.
#include "dsp/DspMath.h"
#include "dsp/LookaheadBuffer.h"
#include "dsp/VeskEngine.h"
#include "dsp/swell/ReverseSwell.h"
#include "state/ParameterStore.h"
#include "support/DrumLoop.h"
#include "vesk-render/RenderSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start) { return std::chrono::duration<double> (Clock::now() - start).count(); }

/** Sets a parameter in its own units, as a host does. */
template <const auto& definition>
void setParameter (RenderSession& session, float value)
{
    constexpr auto position = parameterPosition<definition>();
    session.parameters.setNormalised (position, ParameterStore::normalise (position, value));
}

/** What brings an instance's settings where a measurement wants them. */
using Settings = std::function<void (RenderSession&)>;

/** Spectral, Both, 1400 ms, "Octave Stack", pitch 24: the most work one hit can cause. */
Settings heaviest (int mode)
{
    return [mode] (RenderSession& session)
    {
        setParameter<SwellParameters::enable> (session, 1.0f);
        setParameter<SwellParameters::mix> (session, 1.0f);
        setParameter<SwellParameters::mode> (session, (float) mode);
        setParameter<SwellParameters::direction> (session, 2.0f);
        setParameter<SwellParameters::length> (session, 1400.0f);
        setParameter<SwellParameters::harmony> (session, 7.0f);
        setParameter<SwellParameters::pitch> (session, 24.0f);
        setParameter<SwellParameters::colour> (session, 0.5f);
    };
}

/** One instance of the plug-in as a host plays it: its settings, then its engine seeded and prepared
    for 48 kHz stereo with the look-ahead its "latencyMode" reports. */
struct Instance
{
    Instance (const Settings& applySettings, juce::int64 seed)
    {
        applySettings (session);
        engine->setSeed (seed);
        engine->prepare (sampleRate, 2);
        engine->setLatency (VeskEngine::lookaheadFor (session.parameters.snapshot().index<ProcessorParameters::latencyMode>(), sampleRate));
    }

    /** One block, as the plug-in's processBlock plays it. */
    void play (juce::AudioBuffer<float>& block, const juce::MidiBuffer& midi) noexcept { session.play (*engine, block, midi); }

    const EngineTelemetry& telemetry() const noexcept { return engine->telemetry(); }

    RenderSession session;
    const std::unique_ptr<VeskEngine> engine = std::make_unique<VeskEngine>();
};

struct Setting
{
    const char* name;
    Settings apply;
};

/** Seconds of block time to render the whole loop in blocks, from a freshly prepared instance. */
double busySeconds (const DrumLoop& loop, const Setting& setting, int blockSize)
{
    Instance instance (setting.apply, 1);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const int length = loop.audio.getNumSamples();
    double busy = 0.0;
    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min (blockSize, length - start);
        block.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, loop.audio, ch, start, n);
        const auto t0 = Clock::now();
        instance.play (block, midi);
        busy += secondsSince (t0);
    }
    return busy;
}

struct Spread
{
    double minimum = 0.0, median = 0.0;
    size_t count = 0;
};

Spread spread (std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort (values.begin(), values.end());
    return { values.front(), values[values.size() / 2], values.size() };
}

struct RealTimeFactors
{
    double best = 0.0, median = 0.0;
};

/** Real-time factors of repeated runs: the best (from the shortest run) and the median. */
RealTimeFactors realTimeFactors (const DrumLoop& loop, const Setting& setting, int blockSize, int runs)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run)
        times.push_back (busySeconds (loop, setting, blockSize));
    const auto t = spread (times);
    const double audioSeconds = loop.audio.getNumSamples() / sampleRate;
    return { audioSeconds / t.minimum, audioSeconds / t.median };
}

/** A hit's source segment ends about one look-ahead (1.5 s) before the hit. Snare hits this far
    apart put the previous snare into every segment after the first, and their 1.4 s events do not
    overlap. */
constexpr int heaviestHitSpacing = 75000;

/** Every block's time over snare hits with the heaviest setting, and the blocks that
    built swell events for a hit. */
struct HitBlockTimes
{
    std::vector<double> times;
    std::vector<int> hitBlocks;
    int latency = 0;
};

HitBlockTimes timeHeaviestHits (int blockSize, int mode)
{
    const int spacing = heaviestHitSpacing;
    constexpr int hitCount = 24;
    std::vector<DrumLoop::Hit> hits;
    for (int i = 0; i < hitCount; ++i)
        hits.push_back ({ DrumLoop::Drum::snare, spacing / 2 + i * spacing });
    const auto loop = DrumLoop::singleHits (sampleRate, hits, spacing * (hitCount + 2));

    Instance instance (heaviest (mode), 1);

    HitBlockTimes result;
    result.latency = instance.telemetry().latencySamples.load();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start + blockSize <= loop.audio.getNumSamples(); start += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, loop.audio, ch, start, blockSize);
        const auto eventsBefore = instance.telemetry().swellEventsBuilt.load();
        const auto t0 = Clock::now();
        instance.play (block, midi);
        result.times.push_back (secondsSince (t0));
        if (instance.telemetry().swellEventsBuilt.load() != eventsBefore)
            result.hitBlocks.push_back ((int) result.times.size() - 1);
    }
    return result;
}

/** Times every block that built swell events for a hit. */
Spread heaviestHitBlock (int blockSize, int mode)
{
    const auto timed = timeHeaviestHits (blockSize, mode);
    std::vector<double> hitBlocks;
    for (const int b : timed.hitBlocks)
        hitBlocks.push_back (timed.times[(size_t) b]);
    return spread (hitBlocks);
}

/** Renders one heaviest event pair (riser and tail) straight from the module, many times, with
    denormals flushed as on the audio thread. */
Spread heaviestHitRender (int mode)
{
    constexpr int block = 512;
    constexpr int filledBlocks = 200;
    // "High", the default look-ahead, and a ring as long as the engine's.
    const int latency = DspMath::nearest (ProcessorParameters::latencySeconds[2] * sampleRate);

    ReverseSwell swell;
    swell.setSeed (2); // as in an engine seeded with 1
    swell.prepare (sampleRate, 2);
    ParameterSnapshot settings; // as heaviest sets them
    settings.set<SwellParameters::mix> (1.0f);
    settings.set<SwellParameters::mode> ((float) mode);
    settings.set<SwellParameters::direction> (2.0f);
    settings.set<SwellParameters::length> (1400.0f);
    settings.set<SwellParameters::harmony> (7.0f);
    settings.set<SwellParameters::pitch> (24.0f);
    settings.set<SwellParameters::colour> (0.5f);
    swell.updateSettings (settings, HeldNotes {});
    LookaheadBuffer lookahead;
    lookahead.prepare (2, LookaheadBuffer::lengthFor (latency));

    // The recording goes through the look-ahead, then one silent block. A hit at the start of the
    // following block reads the segment that ends latency - block samples before it, which the
    // snare's attack fills.
    const int ringEnd = (filledBlocks + 1) * block;
    const int segmentStart = ringEnd - (latency - block) - DspMath::millisecondsToSamples (60.0, sampleRate);
    const auto loop = DrumLoop::singleHits (sampleRate, { { DrumLoop::Drum::snare, segmentStart - 100 } }, filledBlocks * block);

    juce::AudioBuffer<float> audio (2, block);
    for (int start = 0; start < filledBlocks * block; start += block)
    {
        for (int ch = 0; ch < 2; ++ch)
            audio.copyFrom (ch, 0, loop.audio, ch, start, block);
        lookahead.swapBlock (audio, 2, block, latency);
    }
    audio.clear();
    lookahead.swapBlock (audio, 2, block, latency);

    std::vector<double> renders;
    juce::ScopedNoDenormals noDenormals;
    for (int i = 0; i < 40; ++i)
    {
        const auto t0 = Clock::now();
        swell.buildEvents (true, true, 0, latency, lookahead, 1.0f, 1.0f);
        renders.push_back (secondsSince (t0));
    }
    return spread (renders);
}

void printRealTimeFactors()
{

    const auto loop = DrumLoop::rockPattern (sampleRate, 32.0, 100.0);
    std::printf ("Drum loop: %.1f s stereo at %.0f Hz, %zu hits; block size 512\n\n", loop.audio.getNumSamples() / sampleRate, sampleRate,
                 loop.hits.size());

    const Setting settings[] = {
        { "Bypass", [] (RenderSession& s) { setParameter<ProcessorParameters::bypass> (s, 1.0f); } },
        { "Init (detector only, both mixes 0)", [] (RenderSession& s) { s.applyFactoryPreset (0); } },
        { "Trap Snare Bloom", [] (RenderSession& s) { s.applyFactoryPreset (1); } },
        { "Ambient Wash", [] (RenderSession& s) { s.applyFactoryPreset (5); } },
        { "Heavy (Spectral, Both, 1400 ms, Octave Stack, +24 st)", heaviest (1) },
    };
    constexpr int runs = 5;
    std::printf ("%-56s %12s %12s\n", "Setting (x real time, one core)", "best", "median");
    for (const auto& setting : settings)
    {
        const auto factors = realTimeFactors (loop, setting, 512, runs);
        std::printf ("%-56s %12.0f %12.0f\n", setting.name, factors.best, factors.median);
    }
    std::printf ("(%d runs each; the best run is the one least disturbed by other processes)\n", runs);
}

void printHeaviestHitBlocks()
{
    std::printf ("\nBlock that renders a heaviest hit (Spectral), over repeated hits:\n");
    std::printf ("%8s %12s %12s %14s %14s\n", "block", "min ms", "median ms", "min/deadline", "median/deadl.");
    for (int blockSize : { 64, 256, 1024 })
    {
        const auto s = heaviestHitBlock (blockSize, 1);
        const double deadline = blockSize / sampleRate;
        std::printf ("%8d %12.3f %12.3f %14.2f %14.2f   (%zu hits)\n", blockSize, s.minimum * 1e3, s.median * 1e3, s.minimum / deadline,
                     s.median / deadline, s.count);
    }
}

/** Every block from a heaviest hit's block to the end of its events (the look-ahead plus a 1.4 s
    tail), timed for each of many hits: per block position, the minimum over the hits, so that
    preemption by other processes does not count. */
std::vector<double> blocksAroundHeaviestHits (int blockSize)
{
    const auto timed = timeHeaviestHits (blockSize, 1);
    const int window = (timed.latency + DspMath::millisecondsToSamples (1400.0, sampleRate)) / blockSize + 2;
    std::vector<double> fastest ((size_t) window, 1.0e9);
    for (const int hitBlock : timed.hitBlocks)
        for (int k = 0; k < window && hitBlock + k < (int) timed.times.size(); ++k)
            fastest[(size_t) k] = std::min (fastest[(size_t) k], timed.times[(size_t) (hitBlock + k)]);
    return fastest;
}

void printBlocksAroundHeaviestHits()
{
    std::printf ("\nEvery block from a heaviest hit (Spectral, High latency) to the end of its events,\n"
                 "each the minimum over repeated hits:\n");
    std::printf ("%8s %12s %14s %12s %14s\n", "block", "largest ms", "largest/deadl.", "median us", "largest/median");
    for (int blockSize : { 64, 128, 256 })
    {
        const auto fastest = blocksAroundHeaviestHits (blockSize);
        const auto s = spread (fastest);
        const double largest = *std::max_element (fastest.begin(), fastest.end());
        const double deadline = blockSize / sampleRate;
        std::printf ("%8d %12.3f %14.3f %12.2f %14.0f   (%zu block positions)\n", blockSize, largest * 1e3, largest / deadline, s.median * 1e6,
                     largest / s.median, s.count);
    }
}

/** Eight instances with the heaviest setting on one drum bus, fed the same loop: per block position,
    the eight block times summed, then the minimum of that sum over repeated passes. */
void printDrumBus()
{
    constexpr int instances = 8;
    constexpr int blockSize = 128;
    constexpr int passes = 5;
    const auto loop = DrumLoop::rockPattern (sampleRate, 20.0, 100.0);
    const int blocks = loop.audio.getNumSamples() / blockSize;

    std::vector<double> fastest ((size_t) blocks, 1.0e9);
    for (int pass = 0; pass < passes; ++pass)
    {
        std::vector<std::unique_ptr<Instance>> bus;
        for (int i = 0; i < instances; ++i)
            bus.push_back (std::make_unique<Instance> (heaviest (1), 1 + i));

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            double sum = 0.0;
            for (auto& instance : bus)
            {
                for (int ch = 0; ch < 2; ++ch)
                    block.copyFrom (ch, 0, loop.audio, ch, b * blockSize, blockSize);
                const auto t0 = Clock::now();
                instance->play (block, midi);
                sum += secondsSince (t0);
            }
            fastest[(size_t) b] = std::min (fastest[(size_t) b], sum);
        }
    }

    const auto s = spread (fastest);
    const auto worstBlock = std::max_element (fastest.begin(), fastest.end());
    const double worst = *worstBlock;
    const double worstAt = (double) (worstBlock - fastest.begin()) * blockSize / sampleRate;
    const double deadline = blockSize / sampleRate;
    std::printf ("\nDrum bus: %d instances, heaviest setting (Spectral), %.0f s loop, %d-sample blocks,\n"
                 "summed per block, minimum over %d passes:\n",
                 instances, loop.audio.getNumSamples() / sampleRate, blockSize, passes);
    std::printf ("  median %8.1f us   worst %8.3f ms = %.3f of the %.2f ms deadline (the block at %.2f s)\n", s.median * 1e6, worst * 1e3,
                 worst / deadline, deadline * 1e3, worstAt);
}

void printHeaviestHitRenders()
{
    std::printf ("\nOne heaviest hit (riser + tail, stereo, 48 kHz), straight from the module:\n");
    for (int mode : { 0, 1 })
    {
        const auto s = heaviestHitRender (mode);
        std::printf ("%-10s min %9.0f us   median %9.0f us   (deadline of a 64-sample block: 1333 us)\n", mode == 0 ? "Reverb" : "Spectral",
                     s.minimum * 1e6, s.median * 1e6);
    }
}
} // namespace

/** Prints every section, or only the one named: "loop", "blocks", "around", "bus" or "hits" (handy
    under a profiler). */
int main (int argc, char** argv)
{
    if (! DrumLoop::isAvailable())
    {
        std::fprintf (stderr, "The hydrogen-drumkits recordings are missing (run scripts/setup.sh).\n");
        return 1;
    }

    const juce::String only = argc > 1 ? argv[1] : "";
    if (only.isEmpty() || only == "loop")
        printRealTimeFactors();
    if (only.isEmpty() || only == "blocks")
        printHeaviestHitBlocks();
    if (only.isEmpty() || only == "around")
        printBlocksAroundHeaviestHits();
    if (only.isEmpty() || only == "bus")
        printDrumBus();
    if (only.isEmpty() || only == "hits")
        printHeaviestHitRenders();
    return 0;
}
