#include "state/CurveState.h"

#include <gtest/gtest.h>

namespace
{
const CurvePoints unsortedSwell { { 0.0f, 0.0f }, { 0.8f, 0.9f }, { 0.3f, 0.1f }, { 1.0f, 1.0f } };
const CurvePoints sortedSwell { { 0.0f, 0.0f }, { 0.3f, 0.1f }, { 0.8f, 0.9f }, { 1.0f, 1.0f } };
const CurvePoints singlePoint { { 0.5f, 0.25f } };
} // namespace

// A restore keeps the lists as saved, hands every list of two points or more to its module sorted by
// x and tagged with its template, and counts one new version.
TEST (CurveState, RestoreHandsDrawableListsOverSortedAndTagged)
{
    CurveState curves;
    curves.restore (unsortedSwell, singlePoint, 4, 2);

    EXPECT_EQ (curves.copy (CurveKind::swell), unsortedSwell);
    EXPECT_EQ (curves.copy (CurveKind::shape), singlePoint);
    const auto both = curves.copyBoth();
    EXPECT_EQ (both.swell, unsortedSwell);
    EXPECT_EQ (both.shape, singlePoint);
    EXPECT_EQ (curves.version(), 1);

    const auto* swell = curves.takeNewest (CurveKind::swell);
    ASSERT_NE (swell, nullptr);
    EXPECT_EQ (swell->table, moduleTableFromPoints (CurveKind::swell, sortedSwell));
    EXPECT_EQ (swell->templateIndex, 4);
    EXPECT_EQ (curves.takeNewest (CurveKind::shape), nullptr) << "a single point draws no curve";

    curves.restore ({}, sortedSwell, 0, 5);
    EXPECT_EQ (curves.version(), 2);
    EXPECT_EQ (curves.takeNewest (CurveKind::swell), nullptr);
    const auto* shape = curves.takeNewest (CurveKind::shape);
    ASSERT_NE (shape, nullptr);
    EXPECT_EQ (shape->table, moduleTableFromPoints (CurveKind::shape, sortedSwell));
    EXPECT_EQ (shape->templateIndex, 5);
}

// The editor's own edits: the list changes, nothing is handed over and open editors are not told.
TEST (CurveState, ReplaceChangesOnlyTheList)
{
    CurveState curves;
    curves.replace (CurveKind::shape, sortedSwell);
    EXPECT_EQ (curves.copy (CurveKind::shape), sortedSwell);
    EXPECT_TRUE (curves.copy (CurveKind::swell).empty());
    EXPECT_EQ (curves.version(), 0);
    EXPECT_EQ (curves.takeNewest (CurveKind::shape), nullptr);

    curves.pushPoints (CurveKind::shape, sortedSwell);
    const auto* shape = curves.takeNewest (CurveKind::shape);
    ASSERT_NE (shape, nullptr);
    EXPECT_EQ (shape->table, moduleTableFromPoints (CurveKind::shape, sortedSwell));
    EXPECT_EQ (shape->templateIndex, CurveTableHandover::noTemplate);

    curves.markRestored();
    EXPECT_EQ (curves.version(), 1);
}
