/*
 * Builds snapshots of what a preset controls, so the current state can be compared with a
 * reference such as a first start. Both builders walk the writes of one factory preset to collect
 * normalised parameter values in the same order. Both then pass each curve through comparable, so
 * sameAs compares the lists element by element.
 */
#include "ui/PresetSettings.h"

#include "state/CurveState.h"
#include "state/FactoryPresetWrites.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::RangedAudioParameter& parameterOf (juce::AudioProcessorValueTreeState& parameters, const FactoryPresetWrites::Write& write)
{
    auto* parameter = parameters.getParameter (write.parameter.id());
    jassert (parameter != nullptr);
    return *parameter;
}

/** Any preset: every preset writes the same parameters. */
const VeskFactoryPreset& anyPreset() { return getVeskFactoryPresets().front(); }
} // namespace

PresetSettings PresetSettings::current (juce::AudioProcessorValueTreeState& parameters, const CurveState& curves)
{
    PresetSettings settings;
    for (const auto& write : FactoryPresetWrites::writesOf (anyPreset()))
        settings.values.push_back (parameterOf (parameters, write).getValue());
    const auto lists = curves.copyBoth();
    settings.swell = comparable (lists.swell);
    settings.shape = comparable (lists.shape);
    return settings;
}

PresetSettings PresetSettings::ofFirstStart (juce::AudioProcessorValueTreeState& parameters)
{
    PresetSettings settings;
    for (const auto& write : FactoryPresetWrites::writesOf (anyPreset()))
        settings.values.push_back (parameterOf (parameters, write).getDefaultValue());
    // Template 0 of each curve kind is what a first start shows.
    settings.swell = comparable (curveTemplatePoints (CurveKind::swell, 0));
    settings.shape = comparable (curveTemplatePoints (CurveKind::shape, 0));
    return settings;
}

bool PresetSettings::sameAs (const PresetSettings& other) const
{
    const auto near = [] (float a, float b) { return std::abs (a - b) <= 1.0e-6f; };
    // std::equal with both ranges also returns false when the lists differ in length.
    return std::equal (values.begin(), values.end(), other.values.begin(), other.values.end(), near) && swell == other.swell &&
           shape == other.shape;
}

CurvePoints PresetSettings::comparable (CurvePoints points)
{
    // The editor leaves out points that are not finite and sorts the rest by x.
    points.erase (std::remove_if (points.begin(), points.end(), [] (CurvePoint p) { return ! isFinitePoint (p); }), points.end());
    // Ties on x are broken by y, so points sharing an x end up in the same order whatever order
    // they were saved in, and == can compare the lists exactly.
    std::sort (points.begin(), points.end(), [] (CurvePoint a, CurvePoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    return points;
}
