#pragma once

#include "Lv2Rewrite.h"

#include <string>

/** Rewrites the scale points of a JUCE-generated LV2 description in each parameter's own units.

    JUCE 7.0.5 writes the i-th of n scale points of a discrete parameter as i / (n - 1), the
    normalised value, while the parameter's range, default and every value a host sends are in the
    parameter's own units. A host offering the points in a drop-down would send 1 for the last of
    three choices, which the plug-in reads as the second. The i-th point becomes
    minimum + i * (maximum - minimum) / (n - 1), computed from its index, since the written values are
    rounded to six digits (0.166667) and a choice index is truncated.

    A description whose points are already in the parameter's units is returned unchanged, so the
    step may run twice on the same file. `rewritten` counts the parameters rewritten. */
Lv2Rewrite scalePointsInOwnUnits (const std::string& ttl);
