#pragma once

#include "dsp/ParameterOrder.h"

#include <array>

/** The value of every host parameter for one block, in its own units and in host order: what the
    engines read instead of the parameters themselves, filled once per block. Values are raw, as a
    host set them (a choice as a float, possibly outside its list); each module keeps them within its
    ranges itself. */
class ParameterSnapshot
{
public:
    /** Every parameter at its declared default. */
    constexpr ParameterSnapshot() noexcept
    {
        for (std::size_t i = 0; i < allParameters.size(); ++i)
            values[i] = allParameters[i].defaultValue();
    }

    template <const auto& definition>
    constexpr float value() const noexcept
    {
        return values[parameterPosition<definition>()];
    }

    template <const BoolSpec& definition>
    constexpr bool isOn() const noexcept
    {
        return BoolSpec::isOn (value<definition>());
    }

    /** The entry a choice picks. */
    template <const ChoiceSpec& definition>
    constexpr int index() const noexcept
    {
        return definition.index (value<definition>());
    }

    template <const auto& definition>
    constexpr void set (float value) noexcept
    {
        values[parameterPosition<definition>()] = value;
    }

    /** The value of the parameter at `position` in the host order. */
    float& operator[] (std::size_t position) noexcept { return values[position]; }
    float operator[] (std::size_t position) const noexcept { return values[position]; }

private:
    std::array<float, allParameters.size()> values {};
};
