#include "state/CurveState.h"

#include <algorithm>

namespace
{
/** The list as the curve editor will show it: sorted by x, equal x keeping their saved order. */
CurvePoints sortedByX (CurvePoints points)
{
    std::stable_sort (points.begin(), points.end(), [] (const auto& a, const auto& b) { return a.x < b.x; });
    return points;
}
} // namespace

CurvePoints CurveState::copy (CurveKind kind) const
{
    const std::lock_guard<std::mutex> lock (pointsLock);
    return kind == CurveKind::swell ? swellPoints : shapePoints;
}

CurveState::Lists CurveState::copyBoth() const
{
    const std::lock_guard<std::mutex> lock (pointsLock);
    return { swellPoints, shapePoints };
}

void CurveState::replace (CurveKind kind, CurvePoints points)
{
    const std::lock_guard<std::mutex> lock (pointsLock);
    (kind == CurveKind::swell ? swellPoints : shapePoints) = std::move (points);
}

void CurveState::restore (CurvePoints swell, CurvePoints shape, int swellTemplate, int shapeTemplate)
{
    const auto pushIfDrawable = [this] (CurveKind kind, const CurvePoints& points, int templateIndex)
    {
        if (points.size() >= 2)
            pushPoints (kind, sortedByX (points), templateIndex);
    };
    {
        const std::lock_guard<std::mutex> lock (pointsLock);
        swellPoints = swell;
        shapePoints = shape;
    }
    pushIfDrawable (CurveKind::swell, swell, swellTemplate);
    pushIfDrawable (CurveKind::shape, shape, shapeTemplate);
    ++currentVersion;
}

void CurveState::pushTable (CurveKind kind, const CurveTable& moduleTable, int templateIndex) noexcept
{
    handover (kind).publish (moduleTable, templateIndex);
}

void CurveState::pushPoints (CurveKind kind, const CurvePoints& points, int templateIndex) noexcept
{
    pushTable (kind, moduleTableFromPoints (kind, points), templateIndex);
}
