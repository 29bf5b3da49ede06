#pragma once

#include "dsp/ParameterOrder.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The host parameters built from allParameters. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
