#pragma once

#include <juce_core/juce_core.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

/** Strict, locale-independent number reading for the command line: the whole text (apart from
    surrounding white space) must be the number, so "12abc" or "1,5" are refused rather than read as
    12 or 1. */
namespace NumberText
{
namespace detail
{
/** from_chars refuses a leading '+', which people type; "+-1" stays refused. */
inline const char* skipPlus (const char* begin, const char* end) noexcept
{
    return (end - begin > 1 && *begin == '+' && begin[1] != '-') ? begin + 1 : begin;
}

template <typename Number>
std::optional<Number> parse (const juce::String& text)
{
    const std::string utf8 = text.trim().toStdString();
    const char* end = utf8.data() + utf8.size();
    const char* begin = skipPlus (utf8.data(), end);
    Number value {};
    const auto [stop, error] = std::from_chars (begin, end, value);
    if (begin == end || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}
} // namespace detail

/** A finite decimal number ("0.5", "-12", "1e3"); infinities and NaN are refused. */
inline std::optional<double> parseNumber (const juce::String& text)
{
    const auto value = detail::parse<double> (text);
    if (value && ! std::isfinite (*value))
        return std::nullopt;
    return value;
}

/** A whole decimal number. */
inline std::optional<juce::int64> parseInteger (const juce::String& text) { return detail::parse<long long> (text); }
} // namespace NumberText
