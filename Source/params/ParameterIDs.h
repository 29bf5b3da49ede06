/*
 * Declares each host parameter's ID as a string constant whose text matches its own C++ name, so
 * code names a parameter through a checked identifier instead of retyping the string.
 */
#pragma once

/** The permanent identity of every host parameter: saved states, presets and the editor use these. */
namespace ParameterIDs
{
// Saved states and presets store these strings, so a state written under an older string finds no
// entry for that parameter and the current value stays.
inline constexpr const char* threshold = "threshold";
inline constexpr const char* sensitivity = "sensitivity";
inline constexpr const char* minInterval = "minInterval";
inline constexpr const char* knee = "knee";
inline constexpr const char* loHz = "loHz";
inline constexpr const char* hiHz = "hiHz";
inline constexpr const char* probability = "probability";
inline constexpr const char* mutation = "mutation";
inline constexpr const char* dynamics = "dynamics";
// The rs and vs groups each keep their own enable, preset, length, mix and band limits under
// separate IDs.
inline constexpr const char* rsEnable = "rsEnable";
inline constexpr const char* rsPreset = "rsPreset";
inline constexpr const char* rsMode = "rsMode";
inline constexpr const char* rsLength = "rsLength";
inline constexpr const char* rsReverb = "rsReverb";
inline constexpr const char* rsMix = "rsMix";
inline constexpr const char* rsColor = "rsColor";
inline constexpr const char* rsDirection = "rsDirection";
inline constexpr const char* rsPitch = "rsPitch";
inline constexpr const char* rsHarmony = "rsHarmony";
inline constexpr const char* rsLoHz = "rsLoHz";
inline constexpr const char* rsHiHz = "rsHiHz";
inline constexpr const char* vsEnable = "vsEnable";
inline constexpr const char* vsPreset = "vsPreset";
inline constexpr const char* vsLength = "vsLength";
inline constexpr const char* vsIntensity = "vsIntensity";
inline constexpr const char* vsMix = "vsMix";
inline constexpr const char* vsLoHz = "vsLoHz";
inline constexpr const char* vsHiHz = "vsHiHz";
inline constexpr const char* outputGain = "outputGain";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* latencyMode = "latencyMode";
} // namespace ParameterIDs
