#pragma once

#include "PluginProcessor.h"

#include <map>
#include <string>

/** Everything a state restore or a preset may change: every raw parameter value, both point lists
    and the curve version. Two snapshots compare equal when nothing changed. */
struct StateSnapshot
{
    explicit StateSnapshot (VeskAudioProcessor& processor)
        : swellPoints (processor.curves().copy (CurveKind::swell)), shapePoints (processor.curves().copy (CurveKind::shape)), curvesVersion (processor.curves().version())
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values[ranged->paramID.toStdString()] = processor.parameters.getRawParameterValue (ranged->paramID)->load();
    }

    bool operator== (const StateSnapshot& other) const
    {
        return values == other.values && swellPoints == other.swellPoints && shapePoints == other.shapePoints
               && curvesVersion == other.curvesVersion;
    }

    std::map<std::string, float> values;
    CurvePoints swellPoints, shapePoints;
    int curvesVersion;
};

/** A legal value other than the default for every one of the 31 parameters, in its own units. */
inline const std::map<std::string, float>& nonDefaultParameterValues()
{
    static const std::map<std::string, float> values {
        { "threshold", -31.7f }, { "sensitivity", 0.321f }, { "minInterval", 42.5f }, { "knee", 0.25f },
        { "loHz", 180.0f },      { "hiHz", 9000.0f },       { "probability", 0.875f }, { "mutation", 0.125f },
        { "dynamics", 0.6f },    { "rsEnable", 0.0f },      { "rsPreset", 4.0f },      { "rsMode", 1.0f },
        { "rsLength", 777.0f },  { "rsReverb", 0.9f },      { "rsMix", 0.333f },       { "rsColor", 0.7f },
        { "rsDirection", 2.0f }, { "rsPitch", -7.5f },      { "rsHarmony", 8.0f },     { "rsLoHz", 300.0f },
        { "rsHiHz", 5000.0f },   { "vsEnable", 0.0f },      { "vsPreset", 6.0f },      { "vsLength", 1234.0f },
        { "vsIntensity", 0.5f }, { "vsMix", 0.25f },        { "vsLoHz", 60.0f },       { "vsHiHz", 250.0f },
        { "outputGain", -3.5f }, { "bypass", 1.0f },        { "latencyMode", 0.0f }, { "triggerSource", 2.0f },
        { "rsSync", 7.0f },      { "vsSync", 3.0f },          { "ownTempo", 93.5f },
    };
    return values;
}

/** Sets a parameter to a value in its own units, as a host would. */
inline void setParameter (VeskAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float rawValue (VeskAudioProcessor& processor, const juce::String& id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}
