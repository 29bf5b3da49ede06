#pragma once

#include "PluginProcessor.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

/** What one hit sounds like through the curves a processor has in force: the way to check, from
    outside, which table each module plays.

    Listening sets every parameter but the two template choices to one fixed setup (the 250 ms
    look-ahead, both modules on and fully wet, a riser and a tail for every hit, every hit firing, no
    mutation, a fixed seed) and touches no curve. It then plays a steady tone, with a click on it a
    third of a second later: the tone before the click is what the swell is made of, the tone after it
    is what the volume shape is heard on. Two processors whose modules hold the same tables under the
    same template choices give the same samples, bit for bit.

    The listened processor must be prepared at 48 kHz for blocks of 512 samples or more, and have been
    fed only silence since, in blocks of whole multiples of 256 samples (the detector analyses every 256
    samples counted from the prepare). */
namespace HeardHit
{
/** Every channel's output, one after the other; empty when the processor is not prepared at 48 kHz. */
std::vector<float> listen (VeskAudioProcessor& processor);

/** When a change (a restore, a preset) reaches a fresh processor, counted in the silent blocks of
    512 samples it plays before and after it. */
struct ChangeTiming
{
    const char* what;
    bool beforePrepare; // the change comes before prepareToPlay, else after `blocksBefore` blocks
    int blocksBefore, blocksAfter;
};

/** A fresh processor, prepared at 48 kHz, to which `change` comes at that time, then listened to. */
std::vector<float> listenAfter (const ChangeTiming& timing, const std::function<void (VeskAudioProcessor&)>& change);

/** A module's curve in force: the template choice, and the table that plays under it. */
struct CurveInForce
{
    int templateIndex;
    CurveTable table;
};

/** A drawn curve played under a template choice. */
CurveInForce drawn (CurveKind kind, int templateIndex, const CurvePoints& points);

/** A template's own formula, in force because it is the choice. */
CurveInForce formula (CurveKind kind, int templateIndex);

/** The hit heard through a fresh processor brought to those curves the plain way: both template
    choices set, a block processed, then both tables handed over without a template and a block
    processed. */
std::vector<float> reference (const CurveInForce& swell, const CurveInForce& shape);

/** The hit expected through two curves, and the hits with either module's curve replaced by the one
    it must not be (its template's formula, say). A check compares a render with all three: a fault
    that reached the expected hit as well (a module that never keeps a handed-over table, for one)
    leaves it equal to one of the others, and the check fails rather than agree with it. */
struct Expected
{
    Expected (const CurveInForce& swell, const CurveInForce& shape, const CurveInForce& swellOtherwise, const CurveInForce& shapeOtherwise);

    /** Success when `heard` is the expected hit and that hit differs from both others. */
    ::testing::AssertionResult heardIn (const std::vector<float>& heard) const;

    std::vector<float> hit, withOtherSwell, withOtherShape;
};

/** Where two heard hits first differ, -1 when they do not. */
using TestSignals::firstDifference;
} // namespace HeardHit
