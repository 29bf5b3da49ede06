#pragma once

#include "dsp/ParameterSpec.h"

/** The host parameters of hit detection (read by OnsetDetector) and of the trigger character that
    both modules roll on every hit (read through TriggerControls), in the order hosts list them. */
namespace TriggerParameters
{
inline constexpr FloatSpec threshold { "threshold", "Threshold", -60.0f, 0.0f, 0.1f, 1.0f, -24.0f };
inline constexpr FloatSpec sensitivity { "sensitivity", "Sensitivity", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f };
inline constexpr FloatSpec minInterval { "minInterval", "Min Interval", 1.0f, 500.0f, 0.1f, 0.4f, 100.0f };
inline constexpr FloatSpec knee { "knee", "Knee", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f };
inline constexpr FloatSpec loHz { "loHz", "Low Freq", 20.0f, 20000.0f, 1.0f, 0.25f, 20.0f };
inline constexpr FloatSpec hiHz { "hiHz", "High Freq", 20.0f, 20000.0f, 1.0f, 0.25f, 20000.0f };
inline constexpr FloatSpec probability { "probability", "Probability", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f };
inline constexpr FloatSpec mutation { "mutation", "Mutation", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f };
inline constexpr FloatSpec dynamics { "dynamics", "Dynamics", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f };

inline constexpr const char* sourceNames[] = { "Input", "Key Input", "MIDI Notes" };
/** What the hits come from: the track's own input, the key (sidechain) input, or MIDI note-ons. */
inline constexpr ChoiceSpec source = choiceSpec ("triggerSource", "Trigger Source", sourceNames, 0);
inline constexpr int sourceInput = 0;
inline constexpr int sourceKey = 1;
inline constexpr int sourceMidi = 2;
static_assert (sameText (sourceNames[sourceKey], "Key Input") && sameText (sourceNames[sourceMidi], "MIDI Notes"));

inline constexpr ParameterDeclaration all[] = { threshold, sensitivity, minInterval, knee, loHz, hiHz, probability, mutation, dynamics, source };
} // namespace TriggerParameters
