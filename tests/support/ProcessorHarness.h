#pragma once

#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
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
    std::vector<std::vector<float>> render (const std::vector<std::vector<float>>& input, int block = -1,
                                            const std::function<void (juce::MidiBuffer&, int blockStart)>& midiForBlock = {})
    {
        const int length = input.empty() ? 0 : (int) input[0].size();
        const int step = block > 0 ? block : blockSize;
        std::vector<std::vector<float>> output ((size_t) numChannels, std::vector<float> ((size_t) length));
        juce::AudioBuffer<float> buffer (numChannels, step);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += step)
        {
            const int n = juce::jmin (step, length - start);
            buffer.setSize (numChannels, n, false, false, true);
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, input[(size_t) juce::jmin (ch, (int) input.size() - 1)][(size_t) (start + i)]);
            midi.clear();
            if (midiForBlock)
                midiForBlock (midi, start);
            processor.processBlock (buffer, midi);
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    output[(size_t) ch][(size_t) (start + i)] = buffer.getSample (ch, i);
        }
        return output;
    }

    /** Renders a mono signal copied to every channel. */
    std::vector<std::vector<float>> renderMono (const std::vector<float>& signal, int block = -1)
    {
        return render (std::vector<std::vector<float>> { signal }, block);
    }

    double sampleRate;
    int numChannels;
    int blockSize;
    VeskAudioProcessor processor;
};
