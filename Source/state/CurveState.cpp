#include "state/CurveState.h"

#include "dsp/VeskEngine.h"

#include <algorithm>
#include <optional>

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
    // Rendered before taking the lock: a list may be long, and the lock holds up state saves.
    const auto drawableTable = [] (CurveKind kind, const CurvePoints& points) -> std::optional<CurveTable>
    {
        if (points.size() < 2)
            return std::nullopt;
        return moduleTableFromPoints (kind, sortedByX (points));
    };
    const auto swellTable = drawableTable (CurveKind::swell, swell);
    const auto shapeTable = drawableTable (CurveKind::shape, shape);

    // Lists, tables and version change under one lock, so that of two restores on different threads
    // the one that sets the lists last also hands over the last tables.
    const std::lock_guard<std::mutex> lock (pointsLock);
    swellPoints = std::move (swell);
    shapePoints = std::move (shape);
    if (swellTable.has_value())
        pushTable (CurveKind::swell, *swellTable, swellTemplate);
    if (shapeTable.has_value())
        pushTable (CurveKind::shape, *shapeTable, shapeTemplate);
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

void CurveState::handNewestTablesTo (VeskEngine& engine) noexcept
{
    for (const auto kind : { CurveKind::swell, CurveKind::shape })
        if (const auto* published = takeNewest (kind))
            engine.applyPublishedTable (kind, *published);
}
