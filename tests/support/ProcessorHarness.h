#pragma once

#include "PluginProcessor.h"
#include "support/BlockRender.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** Drives a VeskAudioProcessor the way a host does: sets parameters, prepares, and renders whole
    signals through it in blocks of a chosen size. */
struct ProcessorHarness
{
    explicit ProcessorHarness (double rate = 48000.0, int channels = 2, int maxBlock = 512)
        : sampleRate (rate), numChannels (channels), blockSize (maxBlock)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor.setBusesLayout (layout);
        processor.setRandomSeed (1234);
    }

    /** Sets a parameter to a value in its own units (a choice by index, a bool by 0/1). */
    void set (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float get (const char* id) const { return processor.parameters.getRawParameterValue (id)->load(); }

    void prepare() { processor.prepareToPlay (sampleRate, blockSize); }

    /** Renders `input` (channel-major) in blocks; returns the output, same length. */
    ChannelSignal render (const ChannelSignal& input, int block = -1, const MidiForBlock& midiForBlock = {})
    {
        return renderInBlocks (input, numChannels, block > 0 ? block : blockSize, midiForBlock,
                               [this] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { processor.processBlock (buffer, midi); });
    }

    /** Renders a mono signal copied to every channel. */
    ChannelSignal renderMono (const std::vector<float>& signal, int block = -1) { return render (ChannelSignal { signal }, block); }

    double sampleRate;
    int numChannels;
    int blockSize;
    VeskAudioProcessor processor;
};
