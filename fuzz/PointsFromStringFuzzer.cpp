// Parses arbitrary text as a saved curve's point list. The parser must not crash or hang on any text,
// every point it reads must be finite, and what it read must survive writing and reading again: as
// many points, to four decimal places.
#include "state/VeskStateKeys.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
/** A value written with four decimals and read back is within half the last digit (plus float rounding). */
bool survivesRoundTrip (float original, float reread)
{
    return std::abs (reread - original) <= 0.0000501f + std::abs (original) * 1.0e-6f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Attribute text reaches the parser as valid UTF-8 from the XML reader.
    const auto* text = reinterpret_cast<const char*> (data);
    if (size > (std::size_t) std::numeric_limits<int>::max() || ! juce::CharPointer_UTF8::isValidString (text, (int) size))
        return 0;

    const auto points = VeskStateKeys::pointsFromString (juce::String::fromUTF8 (text, (int) size));
    const auto reread = VeskStateKeys::pointsFromString (VeskStateKeys::pointsToString (points));
    if (reread.size() != points.size())
        __builtin_trap();
    for (const auto& point : points)
        if (! std::isfinite (point.x) || ! std::isfinite (point.y))
            __builtin_trap();
    for (size_t i = 0; i < points.size(); ++i)
        if (! survivesRoundTrip (points[i].x, reread[i].x) || ! survivesRoundTrip (points[i].y, reread[i].y))
            __builtin_trap();
    return 0;
}
