// Hostile but legal host behaviour: every parameter automated every block (often to the ends of its
// range), block sizes from 0 to 16384, every common sample rate, mono and stereo, MIDI notes, bypass,
// and latency changes while running.
#include "engine/EngineHarness.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
constexpr int largestBlock = 16384;
constexpr int largestAllocationFreeBlock = 8192; // beyond this the gain envelope may use the heap

/** Loud, hit-rich input: decaying noise bursts on a random grid over a low sine. */
class StressSignal
{
public:
    explicit StressSignal (unsigned seed) : generator (seed) {}

    void fill (juce::AudioBuffer<float>& buffer, double sampleRate)
    {
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::uniform_int_distribution<int> gap (100, (int) sampleRate / 3);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (--untilNextHit <= 0)
            {
                untilNextHit = gap (generator);
                burstLevel = 4.0f * std::abs (noise (generator));
            }
            burstLevel *= 0.9995f;
            phase += 2.0 * juce::MathConstants<double>::pi * 55.0 / sampleRate;
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, burstLevel * noise (generator) + 0.2f * (float) std::sin (phase));
        }
    }

private:
    std::mt19937 generator;
    int untilNextHit = 0;
    float burstLevel = 0.0f;
    double phase = 0.0;
};

/** A declaration's range in its own units: a switch's from 0 to 1, a choice's over its entries. */
std::pair<float, float> rangeOf (const ParameterDeclaration& declaration)
{
    switch (declaration.kind)
    {
        case ParameterDeclaration::Kind::floating: return { declaration.floating->start, declaration.floating->end };
        case ParameterDeclaration::Kind::boolean: return { 0.0f, 1.0f };
        case ParameterDeclaration::Kind::choice: return { 0.0f, (float) declaration.choice->lastIndex() };
    }
    return {};
}

/** Sets every parameter to a random value within its range, a quarter of the time exactly its start
    and a quarter exactly its end. The bypass is kept mostly off so that the engines do most of the
    work. */
void automateAllParameters (EngineHarness& h, std::mt19937& generator)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (std::size_t position = 0; position < allParameters.size(); ++position)
    {
        const auto [start, end] = rangeOf (allParameters[position]);
        const float roll = unit (generator);
        h.parameters[position] = roll < 0.25f ? start : (roll < 0.5f ? end : start + unit (generator) * (end - start));
    }
    h.bypassed = unit (generator) < 0.1f;
}

/** A few note-ons, note-offs and all-notes-offs at random positions of the block. */
void addRandomMidi (juce::MidiBuffer& midi, int numSamples, std::mt19937& generator)
{
    midi.clear();
    if (numSamples == 0)
        return;
    std::uniform_int_distribution<int> position (0, numSamples - 1), note (0, 127), kind (0, 9);
    for (int e = 0; e < 4; ++e)
    {
        const int k = kind (generator);
        const auto message = k == 0 ? juce::MidiMessage::allNotesOff (1)
                                    : (k < 6 ? juce::MidiMessage::noteOn (1, note (generator), (juce::uint8) 100)
                                             : juce::MidiMessage::noteOff (1, note (generator)));
        midi.addEvent (message, position (generator));
    }
}

int blockSize (std::mt19937& generator)
{
    // Mostly ordinary sizes, with empty blocks and blocks far beyond the announced size mixed in.
    std::uniform_int_distribution<int> kind (0, 9), any (0, largestBlock), ordinary (1, 2048);
    const int k = kind (generator);
    return k == 0 ? 0 : (k == 1 ? largestBlock : (k < 4 ? any (generator) : ordinary (generator)));
}

class EngineStress : public testing::TestWithParam<int>
{
};

TEST_P (EngineStress, RandomAutomationBlockSizesAndRates)
{
    const int channels = GetParam();
    const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    constexpr int blocksPerRate = 48;

    EngineHarness h (sampleRates[0], channels);
    h.engine.setSeed (99);

    std::mt19937 generator (1000u + (unsigned) channels);
    StressSignal signal (7u + (unsigned) channels);
    juce::AudioBuffer<float> buffer (channels, largestBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    for (const double rate : sampleRates)
    {
        SCOPED_TRACE (rate);
        h.sampleRate = rate;
        h.prepare (h.parameters.index<ProcessorParameters::latencyMode>());
        for (int block = 0; block < blocksPerRate; ++block)
        {
            automateAllParameters (h, generator);
            // A "latencyMode" change puts its look-ahead in force at once, as the processor does.
            h.engine.setLatency (VeskEngine::lookaheadFor (h.parameters.index<ProcessorParameters::latencyMode>(), rate));
            const int n = blockSize (generator);
            buffer.setSize (channels, n, false, false, true);
            signal.fill (buffer, rate);
            addRandomMidi (midi, n, generator);

            int allocations = 0;
            {
                AllocationScope scope;
                h.process (buffer, midi);
                allocations = scope.allocations();
            }
            if (AllocationScope::isAvailable() && n <= largestAllocationFreeBlock)
                EXPECT_EQ (allocations, 0) << "block " << block << " of " << n << " samples";

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "block " << block << " of " << n << ", channel " << ch << ", sample " << i;
        }
        h.engine.reset();
    }
}

INSTANTIATE_TEST_SUITE_P (Engine, EngineStress, testing::Values (1, 2),
                          [] (const testing::TestParamInfo<int>& info) { return info.param == 1 ? std::string ("Mono") : std::string ("Stereo"); });
} // namespace
