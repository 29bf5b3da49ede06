#pragma once

#include "curves/CurveModel.h"

#include <juce_data_structures/juce_data_structures.h>

/** Element and attribute names of the saved state, and the text form of a curve's point list. */
namespace VeskStateKeys
{
inline const juce::Identifier kRoot { "VeskState" };
inline const juce::Identifier kFormatVersion { "version" }; // an attribute of the root
inline const juce::Identifier kApvts { "Parameters" };
inline const juce::Identifier kCustomCurves { "CustomCurves" };
inline const juce::Identifier kRsPoints { "rsPoints" };
inline const juce::Identifier kVsPoints { "vsPoints" };
// The element and attribute names JUCE's parameter tree gives each parameter's entry.
inline const juce::Identifier kParameterEntry { "PARAM" };
inline const juce::Identifier kParameterId { "id" };
inline const juce::Identifier kParameterValue { "value" };

/** "x,y;x,y..." with four decimals each. Points that are not finite are left out. */
juce::String pointsToString (const CurvePoints& points);

/** Reads the text form back; pieces without exactly two fields, or with a number that is NaN, infinite
    or beyond the float range, are skipped. Neither sorted nor clamped. */
CurvePoints pointsFromString (const juce::String& text);
} // namespace VeskStateKeys
