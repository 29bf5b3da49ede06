#pragma once

#include "curves/CurveModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class CurveState;

/** What tells whether a preset was changed since it was loaded: the values of the parameters a preset
    sets (every one FactoryPresetWrites does not leave alone, so the latency, the bypass, the trigger
    source, the syncs, the own tempo, probability and mutation never count) and both curves. */
class PresetSettings
{
public:
    /** The settings in force now. */
    static PresetSettings current (juce::AudioProcessorValueTreeState& parameters, const CurveState& curves);

    /** The settings of a first start: every parameter's default and the first template of each curve. */
    static PresetSettings ofFirstStart (juce::AudioProcessorValueTreeState& parameters);

    /** The same values (within a millionth of each parameter's range) and the same curve points. */
    bool sameAs (const PresetSettings& other) const;

private:
    PresetSettings() = default;

    /** A curve as the editor holds it, whatever order its points were saved in. */
    static CurvePoints comparable (CurvePoints points);

    std::vector<float> values; // normalised, in the order of FactoryPresetWrites::rules
    CurvePoints swell, shape;
};
