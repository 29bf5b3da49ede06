#pragma once

#include <optional>

/** How long a signal has stayed quiet, for the onset view's notices: polled, it is told each time
    whether the signal is quiet (under quietestHeard, or not arriving at all). */
class QuietSpell
{
public:
    /** A level under the lowest threshold the detector can be set to can never make a hit. */
    static float quietestHeard();

    /** Notes whether it is quiet at `nowMs`; returns how long the quiet has lasted (0 when not quiet). */
    double lasted (bool quiet, double nowMs);

private:
    std::optional<double> sinceMs;
};
