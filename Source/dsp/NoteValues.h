#pragma once

#include <array>

/** The note values a module's length can follow instead of milliseconds, and what they last at a
    tempo. Entry 0 is "Off": the length in milliseconds. T is a triplet (two thirds), D dotted (one
    and a half). The texts are part of saved sessions and of the renderer's command line. */
namespace NoteValues
{
inline constexpr const char* syncNames[] = { "Off",   "1/32", "1/16 T", "1/16", "1/16 D", "1/8 T", "1/8", "1/8 D",
                                             "1/4 T", "1/4",  "1/4 D",  "1/2 T", "1/2",   "1/2 D", "1/1" };
/** Each entry's length in quarter notes (beats); 0 for "Off". */
inline constexpr std::array<double, std::size (syncNames)> quarterNotes { 0.0,       0.125, 0.25 * 2.0 / 3.0, 0.25, 0.375,
                                                                          1.0 / 3.0, 0.5,   0.75,             2.0 / 3.0,
                                                                          1.0,       1.5,   4.0 / 3.0,        2.0,  3.0,
                                                                          4.0 };
inline constexpr int off = 0;

/** The tempi a host may give that a length follows; anything else (0, negative, NaN, absurd) is
    taken as no tempo. */
inline constexpr double slowestBpm = 1.0;
inline constexpr double fastestBpm = 999.0;
constexpr bool isUsableTempo (double bpm) noexcept { return bpm >= slowestBpm && bpm <= fastestBpm; } // false for NaN

/** How long entry `index` lasts at `bpm`, in milliseconds; `bpm` must be usable. */
constexpr double milliseconds (int index, double bpm) noexcept { return quarterNotes[(std::size_t) index] * 60000.0 / bpm; }
} // namespace NoteValues
