#include "state/VeskStateKeys.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>

namespace VeskStateKeys
{
namespace
{
// A stream of its own in the classic locale: juce::String (double, places) formats with the global C++
// locale and writes "0,5000" once a host has made a decimal-comma locale global.
juce::String fourDecimals (float value)
{
    std::ostringstream text;
    text.imbue (std::locale::classic());
    text << std::fixed << std::setprecision (4) << static_cast<double> (value);
    return text.str();
}

/** JUCE's number reader accumulates an exponent in an int without bounds, so an exponent of ten or
    more significant digits overflows it. Any such exponent saturates the value to infinity or zero
    anyway, so it is shortened to nine nines, which reads the same. */
juce::String withBoundedExponents (const juce::String& field)
{
    constexpr int maxExponentDigits = 9;
    juce::String result;
    auto text = field.getCharPointer();
    while (! text.isEmpty())
    {
        const auto c = text.getAndAdvance();
        result << juce::String::charToString (c);
        if (c != 'e' && c != 'E')
            continue;

        if (*text == '+' || *text == '-')
            result << juce::String::charToString (text.getAndAdvance());
        while (*text == '0')
            result << juce::String::charToString (text.getAndAdvance());

        juce::String digits;
        while (text.isDigit())
            digits << juce::String::charToString (text.getAndAdvance());
        result << (digits.length() > maxExponentDigits ? juce::String::repeatedString ("9", maxExponentDigits) : digits);
    }
    return result;
}

/** The field's number as a float, or nothing when it is NaN, an infinity or beyond the float range
    (which a float would hold as an infinity): such a value has no place on a curve. */
std::optional<float> readNumber (const juce::String& field)
{
    const auto bounded = withBoundedExponents (field);
    auto text = bounded.getCharPointer();
    const double value = juce::CharacterFunctions::readDoubleValue (text);
    if (! (std::abs (value) <= (double) std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float> (value);
}

// Splits at every separator; empty pieces between, before or after separators are kept.
juce::StringArray splitKeepingEmptyPieces (const juce::String& text, const char* separator)
{
    return juce::StringArray::fromTokens (text, separator, "");
}
} // namespace

juce::String pointsToString (const CurvePoints& points)
{
    juce::StringArray pieces;
    for (const auto& point : points)
        if (isFinitePoint (point))
            pieces.add (fourDecimals (point.x) + "," + fourDecimals (point.y));
    return pieces.joinIntoString (";");
}

CurvePoints pointsFromString (const juce::String& text)
{
    CurvePoints points;
    for (const auto& piece : splitKeepingEmptyPieces (text, ";"))
    {
        const auto fields = splitKeepingEmptyPieces (piece, ",");
        if (fields.size() != 2)
            continue;
        const auto x = readNumber (fields[0]);
        const auto y = readNumber (fields[1]);
        if (x && y)
            points.emplace_back (*x, *y);
    }
    return points;
}
} // namespace VeskStateKeys
