#pragma once

#include "curves/CurveTableHandover.h"

/** A curve drawn flat at `value`, as the editor hands a drawn curve over: standing for no template. */
inline CurveTableHandover::Published flatCurve (float value)
{
    CurveTableHandover::Published drawn;
    drawn.table.fill (value);
    return drawn;
}
