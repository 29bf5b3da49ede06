#pragma once

#include "curves/CurveModel.h"
#include "curves/CurveTableHandover.h"

#include <atomic>
#include <mutex>

class VeskEngine;

/** The two drawn envelope curves: the point lists that are saved and edited, their version, and the
    hand-over of their tables to the audio thread.

    The point lists are read and replaced under a lock on any thread but the audio thread (hosts save
    the state on threads of their own while the editor, a restore or a preset replaces the lists); the
    audio thread only takes the tables handed over, without waiting. */
class CurveState
{
public:
    /** A copy of a module's point list. */
    CurvePoints copy (CurveKind kind) const;

    struct Lists
    {
        CurvePoints swell, shape;
    };

    /** Copies of both point lists, taken together (a restore on another thread replaces both at once). */
    Lists copyBoth() const;

    /** Replaces a module's point list, as the editor does while drawing; open editors are not told. */
    void replace (CurveKind kind, CurvePoints points);

    /** Replaces both lists as a restored state or a preset does, hands every list of two points or
        more straight to its module (sorted by x, tagged with the module's template choice now in
        force, so the block's template check keeps the curve that is saved rather than rendering the
        template formula over it), and counts a new version, all as one step: of two restores on
        different threads, the lists kept and the tables last handed over come from the same one. */
    void restore (CurvePoints swell, CurvePoints shape, int swellTemplate, int shapeTemplate);

    /** Counts a new version without changing the lists: open editors reload them. */
    void markRestored() noexcept { ++currentVersion; }

    /** Goes up by one with every restore, so open editors know to reload the lists. */
    int version() const noexcept { return currentVersion.load(); }

    /** Hands a 1024-entry table in the module's units to the audio thread, which installs it at the
        start of its next block. A template index other than noTemplate also becomes the module's
        applied template, so the block's template check keeps the handed-over curve. */
    void pushTable (CurveKind kind, const CurveTable& moduleTable, int templateIndex = CurveTableHandover::noTemplate) noexcept;

    /** Renders a point list and hands it over as the module's table. */
    void pushPoints (CurveKind kind, const CurvePoints& points, int templateIndex = CurveTableHandover::noTemplate) noexcept;

    /** Audio thread: hands the engine the newest table of each module that arrived since the last call. */
    void handNewestTablesTo (VeskEngine& engine) noexcept;

    /** Audio thread: the newest table handed over for a module, or nullptr when none arrived since the
        last call. */
    const CurveTableHandover::Published* takeNewest (CurveKind kind) noexcept { return handover (kind).takeNewest(); }

private:
    CurveTableHandover& handover (CurveKind kind) noexcept { return kind == CurveKind::swell ? swellHandover : shapeHandover; }

    mutable std::mutex pointsLock; // never taken on the audio thread
    CurvePoints swellPoints, shapePoints;
    std::atomic<int> currentVersion { 0 };
    CurveTableHandover swellHandover, shapeHandover;
};
