#include "curves/CurveModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using P = juce::Point<float>;

CurveTable render (const CurvePoints& points)
{
    CurveTable table;
    renderCurvePoints (points, table);
    return table;
}

CurveTable formula (CurveKind kind, int index)
{
    CurveTable table;
    renderCurveTemplate (kind, index, table);
    return table;
}
} // namespace

TEST (CurveModel, BloomPointsFollowTheBloomFormula)
{
    const auto points = render (curveTemplatePoints (CurveKind::swell, 0));
    const auto bloom = formula (CurveKind::swell, 0);
    EXPECT_EQ (points[0], 0.0f);
    EXPECT_EQ (points[1023], 1.0f);
    EXPECT_FLOAT_EQ (points[511], (1.0f - std::cos (511.0f / 1023.0f * 3.1415927f)) * 0.5f);
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR (points[i], bloom[i], 1e-6f) << i;
}

TEST (CurveModel, DuckPointsPushedAsGainsDuckToSilenceMidway)
{
    CurveTable gains;
    pointTableToModuleTable (CurveKind::shape, render (curveTemplatePoints (CurveKind::shape, 0)), gains);
    EXPECT_FLOAT_EQ (gains[0], 1.0f);
    EXPECT_FLOAT_EQ (gains[1023], 1.0f);
    EXPECT_LT (gains[511], 0.00001f);
    EXPECT_LT (gains[512], 0.00001f);
}

TEST (CurveModel, PointRenderingHoldsEndsAndSteps)
{
    const auto late = render ({ P (0.2f, 0.7f), P (1.0f, 0.1f) });
    for (int i = 0; i < 204; ++i) // t < 0.2
        EXPECT_FLOAT_EQ (late[(size_t) i], 0.7f) << i;

    const auto step = render ({ P (0, 0), P (0.5f, 0), P (0.5f, 1), P (1, 1) });
    for (int i = 0; i < 1024; ++i)
        EXPECT_FLOAT_EQ (step[(size_t) i], (float) i / 1023.0f <= 0.5f ? 0.0f : 1.0f) << i;

    const auto single = render ({ P (0.3f, 0.9f) });
    for (float v : single)
        EXPECT_EQ (v, 0.5f);
}

TEST (CurveModel, FormulaValuesAtTheEnds)
{
    struct Case { CurveKind kind; int index; float first, last; };
    const Case cases[] = {
        { CurveKind::swell, 0, 0.0f, 1.0f }, { CurveKind::swell, 1, 0.0f, 1.0f }, { CurveKind::swell, 2, 0.0f, 1.0f },
        { CurveKind::swell, 3, 0.0f, 1.0f }, { CurveKind::swell, 4, 0.0f, 0.0f }, { CurveKind::swell, 5, 0.0f, 1.0f },
        { CurveKind::shape, 0, 1.0f, 1.0f }, { CurveKind::shape, 1, 1.0f, 1.0f }, { CurveKind::shape, 2, 0.0f, 1.0f },
        { CurveKind::shape, 3, 2.0f, 0.0f }, { CurveKind::shape, 4, 1.0f, 1.0f }, { CurveKind::shape, 5, 1.0f, 0.0f },
        { CurveKind::shape, 6, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        const auto table = formula (c.kind, c.index);
        EXPECT_NEAR (table[0], c.first, 1e-5f) << (int) c.kind << "/" << c.index;
        EXPECT_NEAR (table[1023], c.last, 1e-5f) << (int) c.kind << "/" << c.index;
    }
    // "Sine" only boosts, peaking at 1.5 in the middle; "Pump" peaks at 2.
    EXPECT_NEAR (formula (CurveKind::shape, 4)[511], 1.5f, 1e-4f);
    EXPECT_NEAR (formula (CurveKind::shape, 1)[511], 2.0f, 1e-4f);
    // "Spear" bends at t = 0.7.
    EXPECT_NEAR (formula (CurveKind::swell, 3)[716], 0.7f * 0.3f / 0.7f * (716.0f / 1023.0f / 0.7f), 1e-3f);
}

TEST (CurveModel, TemplatePointsAndFallbacks)
{
    EXPECT_EQ (curveTemplateCount (CurveKind::swell), 6);
    EXPECT_EQ (curveTemplateCount (CurveKind::shape), 7);
    EXPECT_EQ (curveTemplatePoints (CurveKind::swell, 4).size(), 6u);
    EXPECT_EQ (curveTemplatePoints (CurveKind::shape, 4).size(), 5u);
    EXPECT_EQ (curveTemplatePoints (CurveKind::shape, -1), (CurvePoints { P (0, 0.5f), P (1, 0.5f) }));
    EXPECT_EQ (curveTemplatePoints (CurveKind::swell, -1), (CurvePoints { P (0, 0), P (1, 1) }));
    EXPECT_EQ (curveTemplatePoints (CurveKind::shape, 3), (CurvePoints { P (0, 0.5f), P (0.5f, 0.5f), P (1, 0) }));
}

TEST (CurveModel, ModuleTablesAreClampedToTheirUnits)
{
    CurveTable pointTable;
    pointTable.fill (1.4f);
    pointTable[0] = -0.3f;
    CurveTable swell, shape;
    pointTableToModuleTable (CurveKind::swell, pointTable, swell);
    pointTableToModuleTable (CurveKind::shape, pointTable, shape);
    EXPECT_EQ (swell[0], 0.0f);
    EXPECT_EQ (swell[1], 1.0f);
    EXPECT_EQ (shape[0], 0.0f);
    EXPECT_EQ (shape[1], 2.0f);
}
