#pragma once

#include "dsp/NoteValues.h"
#include "dsp/ParameterSpec.h"

/** The host parameters VolumeShape reads, in the order hosts list them. */
namespace ShapeParameters
{
inline constexpr const char* shapeNames[] = { "Duck", "Pump", "Fade In", "Fade Out", "Sine", "Sawtooth", "Reverse Saw" };

inline constexpr BoolSpec enable { "vsEnable", "VS Enable", true };
inline constexpr ChoiceSpec templateChoice = choiceSpec ("vsPreset", "VS Shape", shapeNames, 0);
inline constexpr FloatSpec length { "vsLength", "VS Length", 50.0f, 2000.0f, 1.0f, 0.4f, 200.0f };
inline constexpr FloatSpec intensity { "vsIntensity", "VS Intensity", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f };
inline constexpr FloatSpec mix { "vsMix", "VS Mix", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f };
inline constexpr FloatSpec loHz { "vsLoHz", "VS Target Low", 20.0f, 20000.0f, 1.0f, 0.25f, 20.0f };
inline constexpr FloatSpec hiHz { "vsHiHz", "VS Target High", 20.0f, 20000.0f, 1.0f, 0.25f, 20000.0f };
/** "Off": the length is "vsLength"; otherwise a note value at the tempo, kept in the same range. */
inline constexpr ChoiceSpec sync = choiceSpec ("vsSync", "VS Sync", NoteValues::syncNames, NoteValues::off);

inline constexpr ParameterDeclaration all[] = { enable, templateChoice, length, intensity, mix, loHz, hiHz, sync };
} // namespace ShapeParameters
