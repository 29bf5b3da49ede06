/*
 * Declares the swell module's host parameters as constexpr specs: each choice takes its entries
 * from a name list and defaults to index 0 here, each float spec ends in its default (so
 * "rsLength" spans 100 to 1400 and starts at 500), and `all` fixes the order the host sees.
 */
#pragma once

#include "dsp/NoteValues.h"
#include "dsp/ParameterSpec.h"

/** The host parameters ReverseSwell reads, in the order hosts list them. */
namespace SwellParameters
{
inline constexpr const char* shapeNames[] = { "Bloom", "Sigh", "Ghost", "Spear", "Wave", "Pulse" };
inline constexpr const char* engineNames[] = { "Reverb", "Spectral" };
/** The "rsMode" entry of the Spectral engine. */
inline constexpr int spectralEngine = 1;
// Ties spectralEngine to its name, so reordering engineNames fails to compile instead of silently
// changing which "rsMode" index selects the Spectral engine.
static_assert (sameText (engineNames[spectralEngine], "Spectral"));
inline constexpr const char* directionNames[] = { "Before", "After", "Both" };
inline constexpr const char* harmonyNames[] = { "Unison", "Octave", "Octave Down", "Fifth", "Power", "Major", "Minor", "Octave Stack", "Played (MIDI)" };

inline constexpr BoolSpec enable { "rsEnable", "RS Enable", true };
inline constexpr ChoiceSpec templateChoice = choiceSpec ("rsPreset", "RS Shape", shapeNames, 0);
inline constexpr ChoiceSpec mode = choiceSpec ("rsMode", "RS Mode", engineNames, 0);
inline constexpr FloatSpec length { "rsLength", "RS Length", 100.0f, 1400.0f, 1.0f, 0.4f, 500.0f };
inline constexpr FloatSpec reverb { "rsReverb", "RS Reverb", 0.0f, 1.0f, 0.001f, 1.0f, 0.4f };
inline constexpr FloatSpec mix { "rsMix", "RS Mix", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f };
inline constexpr FloatSpec colour { "rsColor", "RS Color", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f };
inline constexpr ChoiceSpec direction = choiceSpec ("rsDirection", "RS Direction", directionNames, 0);
inline constexpr FloatSpec pitch { "rsPitch", "RS Pitch", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f };
inline constexpr ChoiceSpec harmony = choiceSpec ("rsHarmony", "RS Harmony", harmonyNames, 0);
// Both band edges span 20 Hz to 20 kHz and default to the full span, so by default the whole
// spectrum is targeted.
inline constexpr FloatSpec loHz { "rsLoHz", "RS Target Low", 20.0f, 20000.0f, 1.0f, 0.25f, 20.0f };
inline constexpr FloatSpec hiHz { "rsHiHz", "RS Target High", 20.0f, 20000.0f, 1.0f, 0.25f, 20000.0f };
/** "Off": the length is "rsLength"; otherwise a note value at the tempo, kept in the same range. */
inline constexpr ChoiceSpec sync = choiceSpec ("rsSync", "RS Sync", NoteValues::syncNames, NoteValues::off);

// Lists every spec declared above, 13 in all; the name lists and spectralEngine are helpers, not
// parameters.
inline constexpr ParameterDeclaration all[] = { enable, templateChoice, mode, length, reverb, mix, colour, direction, pitch, harmony, loHz, hiHz, sync };
} // namespace SwellParameters
