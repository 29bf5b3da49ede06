#pragma once

#include <array>
#include <vector>

/** Which module an envelope curve belongs to. The numbering is shared with the editor's panels. */
enum class CurveKind
{
    swell = 0, // Reverse Swell: level 0..1
    shape = 1  // Volume Shape: gain, point y 0.5 = unity
};

inline constexpr int curveTableSize = 1024;
using CurveTable = std::array<float, curveTableSize>;

/** A control point of a drawn curve, in the unit square: x is the position along the envelope, y the
    level (swell) or the gain in point units (volume shape). The engines' own type, so that they need
    no graphics code; the editor converts to juce::Point where it needs geometry. */
struct CurvePoint
{
    constexpr CurvePoint() noexcept = default;
    constexpr CurvePoint (float pointX, float pointY) noexcept : x (pointX), y (pointY) {}

    constexpr bool operator== (CurvePoint other) const noexcept { return x == other.x && y == other.y; }
    constexpr bool operator!= (CurvePoint other) const noexcept { return ! operator== (other); }

    float x = 0.0f;
    float y = 0.0f;
};

using CurvePoints = std::vector<CurvePoint>;

/** Number of templates of a kind: 6 swell shapes, 7 volume shapes. */
int curveTemplateCount (CurveKind kind) noexcept;

/** Control-point version of a template, as the editor loads it. An index outside the list gives the
    flat line (volume shape) or the "Bloom" points (swell). */
CurvePoints curveTemplatePoints (CurveKind kind, int index);

/** True when both coordinates are finite. A point holding NaN or an infinity has no place on a curve:
    every rendering and every text form leaves it out. */
bool isFinitePoint (CurvePoint point) noexcept;

/** Cosine-eased rendering of a point list into a 1024-entry table in point units. Points that are not
    finite are left out, so the table is finite whatever the list holds; with fewer than two finite
    points every entry is 0.5. */
void renderCurvePoints (const CurvePoints& points, CurveTable& table) noexcept;

/** Formula version of a template, as the audio thread renders it into a module table. Swell values
    are clamped to [0, 1]; volume-shape gains are stored unclamped. */
void renderCurveTemplate (CurveKind kind, int index, CurveTable& table) noexcept;

/** Converts a table in point units to the module's units: gains 0..2 for the volume shape, levels
    0..1 for the swell. An entry that is NaN becomes the bottom of the range, so a module table written
    from points always stays within it. */
void pointTableToModuleTable (CurveKind kind, const CurveTable& pointTable, CurveTable& moduleTable) noexcept;

/** A point list rendered straight into the module's units. */
CurveTable moduleTableFromPoints (CurveKind kind, const CurvePoints& points) noexcept;
