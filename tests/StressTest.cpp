// Hostile but legal host behaviour: every parameter automated every block (often to the ends of its
// range), block sizes from 0 to 16384 whatever was announced, every common sample rate, mono and
// stereo, MIDI notes, and latency changes while running.
#include "PluginProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
constexpr int announcedBlock = 512;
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

/** Sets every parameter to a random normalised value, a quarter of the time exactly 0 and a quarter
    exactly 1. Bypass is kept mostly off so that the engines do most of the work. */
void automateAllParameters (VeskAudioProcessor& processor, std::mt19937& generator)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    auto* bypass = processor.getBypassParameter();
    for (auto* parameter : processor.getParameters())
    {
        const float roll = unit (generator);
        float value = roll < 0.25f ? 0.0f : (roll < 0.5f ? 1.0f : unit (generator));
        if (parameter == bypass)
            value = roll < 0.1f ? 1.0f : 0.0f;
        parameter->setValueNotifyingHost (value);
    }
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

class Stress : public testing::TestWithParam<int>
{
};

TEST_P (Stress, RandomAutomationBlockSizesAndRates)
{
    const int channels = GetParam();
    const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    constexpr int blocksPerRate = 48;

    VeskAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.setRandomSeed (99);

    std::mt19937 generator (1000u + (unsigned) channels);
    StressSignal signal (7u + (unsigned) channels);
    juce::AudioBuffer<float> buffer (channels, largestBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    for (const double rate : sampleRates)
    {
        SCOPED_TRACE (rate);
        processor.prepareToPlay (rate, announcedBlock);
        for (int block = 0; block < blocksPerRate; ++block)
        {
            automateAllParameters (processor, generator);
            const int n = blockSize (generator);
            buffer.setSize (channels, n, false, false, true);
            signal.fill (buffer, rate);
            addRandomMidi (midi, n, generator);

            int allocations = 0;
            {
                AllocationScope scope;
                processor.processBlock (buffer, midi);
                allocations = scope.allocations();
            }
            if (AllocationScope::isAvailable() && n <= largestAllocationFreeBlock)
                EXPECT_EQ (allocations, 0) << "block " << block << " of " << n << " samples";

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "block " << block << " of " << n << ", channel " << ch << ", sample " << i;
        }
        processor.releaseResources();
    }
}

INSTANTIATE_TEST_SUITE_P (Processor, Stress, testing::Values (1, 2),
                          [] (const testing::TestParamInfo<int>& info) { return info.param == 1 ? std::string ("Mono") : std::string ("Stereo"); });
} // namespace
