#include "state/VeskStateKeys.h"

namespace VeskStateKeys
{
juce::String pointsToString (const CurvePoints& points)
{
    juce::ignoreUnused (points);
    return {};
}

CurvePoints pointsFromString (const juce::String& text)
{
    juce::ignoreUnused (text);
    return {};
}
} // namespace VeskStateKeys
