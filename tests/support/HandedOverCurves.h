#pragma once

#include "state/CurveState.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

/** Takes the curve tables handed over to the audio thread, in its place, and keeps the last one taken of
    each module: the one the module goes on playing until another arrives. Taking consumes the hand-over,
    so a test that reads the curves this way must not also run blocks through the processor. */
class HandedOverCurves
{
public:
    explicit HandedOverCurves (CurveState& curvesToTake) : curves (curvesToTake) {}

    /** The newest hand-over of a module, or the last one taken when nothing arrived since. A test
        failure (and an empty table) when nothing was ever handed over. */
    const CurveTableHandover::Published& latest (CurveKind kind)
    {
        auto& kept = taken[(size_t) static_cast<int> (kind)];
        if (const auto* newest = curves.takeNewest (kind))
            kept = *newest;
        if (! kept.has_value())
        {
            ADD_FAILURE() << "no curve was handed over";
            static const CurveTableHandover::Published none {};
            return none;
        }
        return *kept;
    }

private:
    CurveState& curves;
    std::array<std::optional<CurveTableHandover::Published>, 2> taken;
};
