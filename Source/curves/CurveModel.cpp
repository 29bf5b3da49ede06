/*
 * Turns envelope curves into 1024-entry tables in three ways: template formulas, template control
 * points, and drawn point lists rendered with cosine easing. The formula helpers serve only
 * renderCurveTemplate, which writes module units directly. Point lists render first into point
 * units, and pointTableToModuleTable then maps them to module units; moduleTableFromPoints chains
 * those two steps.
 */
#include "curves/CurveModel.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;
constexpr float eCubedMinusOne = 19.085537f;

float swellFormula (int index, float t) noexcept
{
    switch (index)
    {
        case 1: return t * t;
        // Dividing by e³ − 1 pins the ends: t = 0 gives 0 and t = 1 gives 1.
        case 2: return (std::exp (3.0f * t) - 1.0f) / eCubedMinusOne;
        // Two straight pieces that meet at (0.7, 0.3) and reach 1 at t = 1.
        case 3: return t < 0.7f ? t * 0.3f / 0.7f : (t - 0.7f) * 0.7f / 0.3f + 0.3f;
        case 4: return t * (1.0f - std::cos (t * twoPi * 3.0f)) * 0.5f;
        case 5: return t > 0.5f ? 1.0f : 0.0f;
        default: return (1.0f - std::cos (pi * t)) * 0.5f;
    }
}

// Returns gains in module units (0..2), not point units. For example, the default gives 1, 0, 1 at
// t = 0, 0.5, 1, which is template points 0's y values 0.5, 0, 0.5 doubled.
float shapeFormula (int index, float t) noexcept
{
    switch (index)
    {
        case 1: return -0.5f * std::cos (twoPi * t) + 1.5f;
        case 2: return std::min (2.0f * t, 1.0f);
        case 3: return std::max (1.0f - 2.0f * (t - 0.5f), 0.0f);
        case 4: return 0.5f * std::sin (pi * t) + 1.0f;
        case 5: return 1.0f - t;
        case 6: return t;
        default: return 0.5f * std::cos (twoPi * t) + 0.5f;
    }
}

/** `value` limited to [low, high] like juce::jlimit, except that NaN, which juce::jlimit passes through
    (every comparison with it is false), gives `low`. */
float limitedOrLow (float value, float low, float high) noexcept { return value >= low ? (value <= high ? value : high) : low; }
} // namespace

// Swell indices run 0..5 and shape indices 0..6, matching the cases in the switches.
int curveTemplateCount (CurveKind kind) noexcept { return kind == CurveKind::swell ? 6 : 7; }

CurvePoints curveTemplatePoints (CurveKind kind, int index)
{
    using P = CurvePoint;
    if (kind == CurveKind::swell)
    {
        switch (index)
        {
            case 1: return { P (0.0f, 0.0f), P (0.7f, 0.15f), P (1.0f, 1.0f) };
            case 2: return { P (0.0f, 0.0f), P (0.4f, 0.08f), P (0.8f, 0.55f), P (1.0f, 1.0f) };
            case 3: return { P (0.0f, 0.0f), P (0.85f, 0.05f), P (1.0f, 1.0f) };
            case 4: return { P (0.0f, 0.0f), P (0.25f, 0.3f), P (0.45f, 0.1f), P (0.65f, 0.5f), P (0.85f, 0.3f), P (1.0f, 1.0f) };
            case 5: return { P (0.0f, 0.0f), P (0.49f, 0.0f), P (0.51f, 1.0f), P (1.0f, 1.0f) };
            default: return { P (0.0f, 0.0f), P (1.0f, 1.0f) };
        }
    }

    switch (index)
    {
        case 0: return { P (0.0f, 0.5f), P (0.5f, 0.0f), P (1.0f, 0.5f) };
        case 1: return { P (0.0f, 0.5f), P (0.5f, 1.0f), P (1.0f, 0.5f) };
        case 2: return { P (0.0f, 0.0f), P (0.5f, 0.5f), P (1.0f, 0.5f) };
        case 3: return { P (0.0f, 0.5f), P (0.5f, 0.5f), P (1.0f, 0.0f) };
        case 4: return { P (0.0f, 0.5f), P (0.25f, 0.75f), P (0.5f, 0.5f), P (0.75f, 0.25f), P (1.0f, 0.5f) };
        case 5: return { P (0.0f, 0.5f), P (1.0f, 0.0f) };
        case 6: return { P (0.0f, 0.0f), P (1.0f, 0.5f) };
        default: return { P (0.0f, 0.5f), P (1.0f, 0.5f) };
    }
}

bool isFinitePoint (CurvePoint point) noexcept { return std::isfinite (point.x) && std::isfinite (point.y); }

void renderCurvePoints (const CurvePoints& points, CurveTable& table) noexcept
{
    // The walk visits finite points only; over a list of finite points it is the plain walk from each
    // point to the next, so such lists render exactly as they always have.
    const auto n = points.size();
    // Yields n when no finite point remains at or after k.
    const auto finiteFrom = [&] (size_t k)
    {
        while (k < n && ! isFinitePoint (points[k]))
            ++k;
        return k;
    };

    size_t segment = finiteFrom (0);
    size_t segmentEnd = finiteFrom (segment + 1);
    // With fewer than two finite points there is no segment to interpolate.
    if (segmentEnd >= n)
    {
        table.fill (0.5f);
        return;
    }

    for (int i = 0; i < curveTableSize; ++i)
    {
        // 1023 is the last index, so t runs from 0 to exactly 1.
        const float t = static_cast<float> (i) / 1023.0f;
        // The walk advances only while a later finite point exists. Past the last point's x, the
        // last segment is kept; u then exceeds 1, w clamps to 1, and the entry is the last y.
        while (finiteFrom (segmentEnd + 1) < n && t > points[segmentEnd].x)
        {
            segment = segmentEnd;
            segmentEnd = finiteFrom (segmentEnd + 1);
        }

        const auto& p0 = points[segment];
        const auto& p1 = points[segmentEnd];
        // The floor keeps equal or descending x values from dividing by zero or a negative width.
        const float u = (t - p0.x) / std::max (p1.x - p0.x, 0.000001f);
        // Before p0.x, u is negative and the entry holds p0.y. At u = 0.5, w = 0.5, the midpoint
        // of the two levels.
        const float w = u < 0.0f ? 0.0f : (1.0f - std::cos (std::min (u, 1.0f) * pi)) * 0.5f;
        table[(size_t) i] = (1.0f - w) * p0.y + w * p1.y;
    }
}

void renderCurveTemplate (CurveKind kind, int index, CurveTable& table) noexcept
{
    for (int i = 0; i < curveTableSize; ++i)
    {
        const float t = static_cast<float> (i) / 1023.0f;
        table[(size_t) i] = kind == CurveKind::swell ? juce::jlimit (0.0f, 1.0f, swellFormula (index, t))
                                                     : shapeFormula (index, t);
    }
}

void pointTableToModuleTable (CurveKind kind, const CurveTable& pointTable, CurveTable& moduleTable) noexcept
{
    for (size_t i = 0; i < pointTable.size(); ++i)
        moduleTable[i] = kind == CurveKind::shape ? limitedOrLow (2.0f * pointTable[i], 0.0f, 2.0f)
                                                  : limitedOrLow (pointTable[i], 0.0f, 1.0f);
}

CurveTable moduleTableFromPoints (CurveKind kind, const CurvePoints& points) noexcept
{
    // pointTable only feeds the conversion; it is never returned.
    CurveTable pointTable, moduleTable;
    renderCurvePoints (points, pointTable);
    pointTableToModuleTable (kind, pointTable, moduleTable);
    return moduleTable;
}
