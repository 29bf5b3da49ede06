/*
 * Tests the curve model through its free functions. Tables are rendered from point lists by
 * renderCurvePoints and from template formulas by renderCurveTemplate, and both are compared entry
 * by entry. Template point lists, template counts and out-of-range fallbacks are checked as well.
 * A point table is turned into a module table by pointTableToModuleTable, and these tests hold
 * module tables to 0..1 for swell and 0..2 for shape. In those tests a point value of 0.25 becomes
 * 0.25 for swell and 0.5 for shape.
 */
#include "curves/CurveModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using P = CurvePoint;

// Wraps the fill-by-reference renderer so that a whole table can be compared in one expression.
CurveTable render (const CurvePoints& points)
{
    CurveTable table;
    renderCurvePoints (points, table);
    return table;
}

// Gives the formula table of template index of kind, to compare against rendered points.
CurveTable formula (CurveKind kind, int index)
{
    CurveTable table;
    renderCurveTemplate (kind, index, table);
    return table;
}
} // namespace

TEST (CurveModel, BloomPointsFollowTheBloomFormula)
{
    // Index 0 of swell is the "Bloom" template, so its points must render within 1e-6 of its
    // formula over all 1024 entries.
    const auto points = render (curveTemplatePoints (CurveKind::swell, 0));
    const auto bloom = formula (CurveKind::swell, 0);
    EXPECT_EQ (points[0], 0.0f);
    EXPECT_EQ (points[1023], 1.0f);
    // Entry 511 lies at t = 511/1023, about 0.4995, so the raised cosine (1 - cos(pi t)) / 2 comes
    // out just under 0.5.
    EXPECT_FLOAT_EQ (points[511], (1.0f - std::cos (511.0f / 1023.0f * 3.1415927f)) * 0.5f);
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR (points[i], bloom[i], 1e-6f) << i;
}

TEST (CurveModel, DuckPointsPushedAsGainsDuckToSilenceMidway)
{
    CurveTable gains;
    // The shape points go through the module conversion, so end gains of 1 stand for point levels
    // of 0.5, and the two middle entries, 511 and 512, fall to near silence.
    pointTableToModuleTable (CurveKind::shape, render (curveTemplatePoints (CurveKind::shape, 0)), gains);
    EXPECT_FLOAT_EQ (gains[0], 1.0f);
    EXPECT_FLOAT_EQ (gains[1023], 1.0f);
    EXPECT_LT (gains[511], 0.00001f);
    EXPECT_LT (gains[512], 0.00001f);
}

TEST (CurveModel, PointRenderingHoldsEndsAndSteps)
{
    // The first point is at t = 0.2, so entries 0 to 203 (203/1023 is about 0.198) lie before it
    // and hold its level of 0.7.
    const auto late = render ({ P (0.2f, 0.7f), P (1.0f, 0.1f) });
    for (int i = 0; i < 204; ++i) // t < 0.2
        EXPECT_FLOAT_EQ (late[(size_t) i], 0.7f) << i;

    // Two points at t = 0.5 make a vertical step: entry 511 (t about 0.4995) reads 0 and entry 512
    // (t about 0.5005) reads 1.
    const auto step = render ({ P (0, 0), P (0.5f, 0), P (0.5f, 1), P (1, 1) });
    for (int i = 0; i < 1024; ++i)
        EXPECT_FLOAT_EQ (step[(size_t) i], (float) i / 1023.0f <= 0.5f ? 0.0f : 1.0f) << i;

    // A single point does not set the table's level: every entry is 0.5 even though the point says
    // 0.9.
    const auto single = render ({ P (0.3f, 0.9f) });
    for (float v : single)
        EXPECT_EQ (v, 0.5f);
}

TEST (CurveModel, FormulaValuesAtTheEnds)
{
    // Expected first and last entries for each template index, for instance shape index 3 starting
    // at 2, the top of the shape range, and swell index 4 ending back at 0.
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
}

// Every template inside its event, at entries where a wrong formula would show: "Spear" on both sides
// of its bend at t = 0.7, "Wave" at three times the cosine's rate, "Ghost" exponential (not t^2), the
// fades where they still move. Values worked out from the formulas at t = entry / 1023.
TEST (CurveModel, FormulaValuesInsideTheEvent)
{
    struct Case
    {
        CurveKind kind;
        int index;
        int entry;
        float value;
    };
    // Each entry is checked against the value worked out from the formula at t = entry / 1023,
    // with a tolerance of 2e-6.
    const Case cases[] = {
        { CurveKind::swell, 0, 300, 0.1976026f }, // "Bloom"
        { CurveKind::swell, 0, 700, 0.7735417f },
        { CurveKind::swell, 1, 300, 0.0859986f }, // "Sigh"
        { CurveKind::swell, 1, 800, 0.6115454f },
        { CurveKind::swell, 2, 511, 0.1820815f }, // "Ghost"
        { CurveKind::swell, 2, 818, 0.5244942f },
        { CurveKind::swell, 3, 300, 0.1256808f }, // "Spear": before the bend ...
        { CurveKind::swell, 3, 716, 0.2999581f },
        { CurveKind::swell, 3, 750, 0.3773216f }, // ... and after it
        { CurveKind::swell, 3, 900, 0.7194526f },
        { CurveKind::swell, 4, 100, 0.0619964f }, // "Wave"
        { CurveKind::swell, 4, 400, 0.1045871f },
        { CurveKind::swell, 4, 900, 0.7217706f },
        { CurveKind::swell, 5, 511, 0.0f }, // "Pulse"
        { CurveKind::swell, 5, 512, 1.0f },
        { CurveKind::shape, 0, 256, 0.4992323f }, // "Duck"
        { CurveKind::shape, 0, 700, 0.2993003f },
        { CurveKind::shape, 1, 256, 1.5007677f }, // "Pump"
        { CurveKind::shape, 1, 700, 1.7006997f },
        { CurveKind::shape, 2, 256, 0.5004888f }, // "Fade In"
        { CurveKind::shape, 2, 700, 1.0f },
        { CurveKind::shape, 3, 256, 1.4995112f }, // "Fade Out"
        { CurveKind::shape, 3, 900, 0.2404692f },
        { CurveKind::shape, 4, 256, 1.3538247f }, // "Sine"
        { CurveKind::shape, 4, 700, 1.4185390f },
        { CurveKind::shape, 5, 300, 0.7067449f }, // "Sawtooth"
        { CurveKind::shape, 6, 300, 0.2932551f }, // "Reverse Saw"
    };
    for (const auto& c : cases)
        EXPECT_NEAR (formula (c.kind, c.index)[(size_t) c.entry], c.value, 2e-6f)
            << (c.kind == CurveKind::swell ? "swell " : "shape ") << c.index << " at entry " << c.entry;
}

TEST (CurveModel, TemplatePointsAndFallbacks)
{
    // These counts bound the template indices that the two case tables above walk through.
    EXPECT_EQ (curveTemplateCount (CurveKind::swell), 6);
    EXPECT_EQ (curveTemplateCount (CurveKind::shape), 7);
    EXPECT_EQ (curveTemplatePoints (CurveKind::swell, 4).size(), 6u);
    EXPECT_EQ (curveTemplatePoints (CurveKind::shape, 4).size(), 5u);
    // Index -1 falls back to two points: a flat 0.5 for shape and a rise from 0 to 1 for swell.
    EXPECT_EQ (curveTemplatePoints (CurveKind::shape, -1), (CurvePoints { P (0, 0.5f), P (1, 0.5f) }));
    EXPECT_EQ (curveTemplatePoints (CurveKind::swell, -1), (CurvePoints { P (0, 0), P (1, 1) }));
    // Shape template 3 holds 0.5 up to the middle and then falls to 0 at the end.
    EXPECT_EQ (curveTemplatePoints (CurveKind::shape, 3), (CurvePoints { P (0, 0.5f), P (0.5f, 0.5f), P (1, 0) }));
}

TEST (CurveModel, ModuleTablesAreClampedToTheirUnits)
{
    CurveTable pointTable;
    // Every entry is above both tops and entry 0 is below zero, so both conversions must clip:
    // entry 0 becomes 0, and entry 1 becomes 1 for swell and 2 for shape.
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

// Points holding NaN or an infinity (a damaged state, a hand-edited preset) are left out of the
// rendering: the table is the one of the finite points, and the module tables stay in their ranges.
TEST (CurveModel, PointsThatAreNotFiniteAreLeftOut)
{
    // Each case pairs a point list with the same list minus its non-finite points, and the two
    // must render identical tables; "nothing finite" is compared with the empty list.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* description;
        CurvePoints points;
        CurvePoints finitePoints;
    };
    const Case cases[] = {
        { "NaN level at the end", { P (0, 0), P (1, nan) }, { P (0, 0) } },
        { "infinite level at the end", { P (0, 0.5f), P (1, inf) }, { P (0, 0.5f) } },
        { "NaN time inside", { P (0, 0), P (nan, 0.3f), P (1, 1) }, { P (0, 0), P (1, 1) } },
        { "infinite times first and last", { P (-inf, 0.2f), P (0, 0), P (0.5f, 0.8f), P (1, 1), P (inf, 0) },
          { P (0, 0), P (0.5f, 0.8f), P (1, 1) } },
        { "runs of them", { P (nan, nan), P (0, 0.5f), P (inf, 1), P (nan, 0), P (0.4f, 0.1f), P (1, -inf), P (1, 0.5f) },
          { P (0, 0.5f), P (0.4f, 0.1f), P (1, 0.5f) } },
        { "nothing finite", { P (nan, 0), P (0, inf) }, {} },
    };
    for (const auto& c : cases)
    {
        const auto table = render (c.points);
        EXPECT_EQ (table, render (c.finitePoints)) << c.description;
        for (const auto kind : { CurveKind::swell, CurveKind::shape })
        {
            // The module tables are only held to their ranges here, not compared with a fixed
            // table.
            const auto moduleTable = moduleTableFromPoints (kind, c.points);
            const float top = kind == CurveKind::swell ? 1.0f : 2.0f;
            for (float v : moduleTable)
                ASSERT_TRUE (v >= 0.0f && v <= top) << c.description << ": " << v;
        }
    }
}

// A single NaN entry converts to 0 in both kinds, while its neighbour's 0.25 still gives 0.25 for
// swell and 0.5 for shape.
TEST (CurveModel, NaNInAPointTableBecomesTheBottomOfTheModuleRange)
{
    CurveTable pointTable;
    pointTable.fill (0.25f);
    pointTable[3] = std::numeric_limits<float>::quiet_NaN();
    CurveTable swell, shape;
    pointTableToModuleTable (CurveKind::swell, pointTable, swell);
    pointTableToModuleTable (CurveKind::shape, pointTable, shape);
    EXPECT_EQ (swell[3], 0.0f);
    EXPECT_EQ (shape[3], 0.0f);
    EXPECT_EQ (swell[4], 0.25f);
    EXPECT_EQ (shape[4], 0.5f);
}
