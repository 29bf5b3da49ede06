#pragma once

#include <array>
#include <cstddef>

/** One host parameter with a continuous value: its permanent ID, the name hosts show, its range
    (with the step and skew the host's control uses) and its default, in the parameter's own units. */
struct FloatSpec
{
    const char* id;
    const char* name;
    float start, end, interval, skew;
    float defaultValue;
    bool automatable = true;

    /** The value kept within the range. A value inside the range (and a NaN) comes back unchanged. */
    constexpr float clamp (float value) const noexcept { return value < start ? start : (end < value ? end : value); }
};

/** One host parameter that is on or off. */
struct BoolSpec
{
    const char* id;
    const char* name;
    bool defaultValue;
    bool automatable = true;

    /** A raw value reads as on above one half, as the host's own parameter does. */
    static constexpr bool isOn (float raw) noexcept { return raw > 0.5f; }
};

/** One host parameter that picks an entry of a list of texts. */
struct ChoiceSpec
{
    const char* id;
    const char* name;
    const char* const* choices;
    int count;
    int defaultIndex;
    bool automatable = true;

    constexpr int lastIndex() const noexcept { return count - 1; }

    /** The entry a raw value picks: the value is kept within the list first and then truncated, so the
        conversion is defined for any value; NaN picks the first entry. */
    constexpr int index (float raw) const noexcept
    {
        return raw > 0.0f ? (raw < static_cast<float> (lastIndex()) ? static_cast<int> (raw) : lastIndex()) : 0;
    }

    /** The truncated entry a raw value names, or `outside` for a value that names none. */
    constexpr int indexOr (float raw, int outside) const noexcept
    {
        return raw >= 0.0f && raw < static_cast<float> (count) ? static_cast<int> (raw) : outside;
    }
};

/** A choice declaration over a list of texts defined beside it. */
template <std::size_t count>
constexpr ChoiceSpec choiceSpec (const char* id, const char* name, const char* const (&choices)[count], int defaultIndex,
                                 bool automatable = true)
{
    return { id, name, choices, static_cast<int> (count), defaultIndex, automatable };
}

/** Whether two texts are the same; usable at compile time. */
constexpr bool sameText (const char* a, const char* b) noexcept
{
    while (*a != '\0' && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}

/** One entry of an ordered list of declarations of any kind. */
struct ParameterDeclaration
{
    enum class Kind
    {
        floating,
        boolean,
        choice
    };

    constexpr ParameterDeclaration() = default;
    constexpr ParameterDeclaration (const FloatSpec& definition) : kind (Kind::floating), floating (&definition) {}
    constexpr ParameterDeclaration (const BoolSpec& definition) : kind (Kind::boolean), boolean (&definition) {}
    constexpr ParameterDeclaration (const ChoiceSpec& definition) : kind (Kind::choice), choice (&definition) {}

    constexpr const char* id() const noexcept { return kind == Kind::floating ? floating->id : kind == Kind::boolean ? boolean->id : choice->id; }
    constexpr const char* name() const noexcept { return kind == Kind::floating ? floating->name : kind == Kind::boolean ? boolean->name : choice->name; }

    /** The default in the parameter's own units: a switch's as 0 or 1, a choice's as its index. */
    constexpr float defaultValue() const noexcept
    {
        return kind == Kind::floating  ? floating->defaultValue
               : kind == Kind::boolean ? (boolean->defaultValue ? 1.0f : 0.0f)
                                       : static_cast<float> (choice->defaultIndex);
    }

    // By kind and ID, never by address: a sanitizer build's compiler compares no addresses at compile time.
    constexpr bool declares (const FloatSpec& definition) const noexcept { return kind == Kind::floating && sameText (floating->id, definition.id); }
    constexpr bool declares (const BoolSpec& definition) const noexcept { return kind == Kind::boolean && sameText (boolean->id, definition.id); }
    constexpr bool declares (const ChoiceSpec& definition) const noexcept { return kind == Kind::choice && sameText (choice->id, definition.id); }

    Kind kind = Kind::floating;
    // The one that `kind` names is set.
    const FloatSpec* floating = nullptr;
    const BoolSpec* boolean = nullptr;
    const ChoiceSpec* choice = nullptr;
};

/** Whether no two declarations of the list share an ID. */
template <std::size_t count>
constexpr bool idsAreUnique (const std::array<ParameterDeclaration, count>& declarations) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = i + 1; j < count; ++j)
            if (sameText (declarations[i].id(), declarations[j].id()))
                return false;
    return true;
}

/** The lists one after the other, in the order given. */
template <std::size_t... counts>
constexpr std::array<ParameterDeclaration, (counts + ...)> joinDeclarations (const ParameterDeclaration (&... lists)[counts])
{
    std::array<ParameterDeclaration, (counts + ...)> joined {};
    std::size_t next = 0;
    ((
         [&]
         {
             for (const auto& declaration : lists)
                 joined[next++] = declaration;
         }()),
     ...);
    return joined;
}
