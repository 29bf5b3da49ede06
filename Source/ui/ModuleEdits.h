#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** How the editor writes parameters from code (buttons, boxes, the band slider). */
namespace ModuleEdits
{
/** A parameter write announced to the host as one gesture. */
inline void setAsGesture (juce::RangedAudioParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    parameter.endChangeGesture();
}
} // namespace ModuleEdits
