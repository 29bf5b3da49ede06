#pragma once

#include "dsp/ParameterSpec.h"

/** The host parameters the processor reads itself, in the order hosts list them. */
namespace ProcessorParameters
{
inline constexpr const char* latencyNames[] = { "Low (250 ms)", "Medium (600 ms)", "High (1.5 s)" };

inline constexpr FloatSpec outputGain { "outputGain", "Output Gain", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f };
inline constexpr BoolSpec bypass { "bypass", "Bypass", false };
// Not automatable: a change moves the reported latency.
inline constexpr ChoiceSpec latencyMode = choiceSpec ("latencyMode", "Latency", latencyNames, 2, false);
/** The tempo synced lengths follow while the host has never given one (the stand-alone, JACK without
    a timebase master). */
inline constexpr FloatSpec ownTempo { "ownTempo", "Own Tempo", 20.0f, 400.0f, 0.01f, 1.0f, 120.0f };

/** The look-ahead of each "latencyMode" entry. */
inline constexpr double latencySeconds[] = { 0.25, 0.6, 1.5 };
static_assert (std::size (latencySeconds) == std::size (latencyNames));

inline constexpr ParameterDeclaration all[] = { outputGain, bypass, latencyMode, ownTempo };
} // namespace ProcessorParameters
