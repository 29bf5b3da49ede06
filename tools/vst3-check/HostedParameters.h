#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** A hosted JUCE plug-in's parameters as vst3-check sets them: found by the IDs the plug-in declares,
    and set from text in their own units as vesk-render --set reads it. */
namespace HostedParameters
{
/** The plug-in's own parameters, in host order, without those the VST3 wrapper adds for MIDI
    controllers. */
std::vector<juce::AudioProcessorParameter*> own (const juce::AudioProcessor& plugin);

/** The parameter the plug-in declares as `parameterID` (matched exactly), or null. */
juce::AudioProcessorParameter* find (const juce::AudioProcessor& plugin, const juce::String& parameterID);

struct Value
{
    float normalised = 0.0f; // ready for setValue
    juce::String error;      // empty when the text was understood
};

/** Reads `text` as vesk-render --set reads it for the same parameter and returns the normalised value
    the plug-in's own parameter makes of it, which is the one vesk-render sets:
    - a number (a parameter that is not discrete) is read strictly (vesk-render's NumberText) within the
      range the plug-in shows for 0 and 1, and handed to the plug-in as the shortest text that reads
      back as the same double, so that the plug-in's own conversion (text to float, snapped, to 0..1)
      meets exactly the float vesk-render converts, however loosely its text reading rounds (JUCE's
      reads the last digit of some numbers wrongly when built with MinGW);
    - a switch (two values, "Off" and "On") takes on/off, true/false or 1/0, a choice its index, its
      name in any case or a unique beginning of it; the plug-in is handed the value's own name. */
Value read (const juce::AudioProcessorParameter& parameter, const juce::String& text);
} // namespace HostedParameters
