#pragma once

#include "dsp/ProcessorParameters.h"
#include "dsp/ShapeParameters.h"
#include "dsp/SwellParameters.h"
#include "dsp/TriggerParameters.h"

/** Every host parameter in the order hosts index them. Saved sessions keep their automation by this
    order, so the list only ever grows at its end; the module lists only group their parameters. */
inline constexpr ParameterDeclaration hostOrder[] = {
    TriggerParameters::threshold,   TriggerParameters::sensitivity, TriggerParameters::minInterval,
    TriggerParameters::knee,        TriggerParameters::loHz,        TriggerParameters::hiHz,
    TriggerParameters::probability, TriggerParameters::mutation,    TriggerParameters::dynamics,

    SwellParameters::enable,        SwellParameters::templateChoice, SwellParameters::mode,
    SwellParameters::length,        SwellParameters::reverb,         SwellParameters::mix,
    SwellParameters::colour,        SwellParameters::direction,      SwellParameters::pitch,
    SwellParameters::harmony,       SwellParameters::loHz,           SwellParameters::hiHz,

    ShapeParameters::enable,        ShapeParameters::templateChoice, ShapeParameters::length,
    ShapeParameters::intensity,     ShapeParameters::mix,            ShapeParameters::loHz,
    ShapeParameters::hiHz,

    ProcessorParameters::outputGain, ProcessorParameters::bypass,    ProcessorParameters::latencyMode,

    TriggerParameters::source,

    SwellParameters::sync,          ShapeParameters::sync,           ProcessorParameters::ownTempo,
};

/** hostOrder as an array, for sizes and positions. */
inline constexpr auto allParameters = joinDeclarations (hostOrder);

namespace ParameterOrderChecks
{
/** How often `declaration` appears in the host order. */
constexpr int timesListed (const ParameterDeclaration& declaration) noexcept
{
    int times = 0;
    for (const auto& listed : allParameters)
        times += listed.kind == declaration.kind && sameText (listed.id(), declaration.id()) ? 1 : 0;
    return times;
}

/** Whether each module list's declarations are in the host order exactly once, and nothing else is. */
template <std::size_t... counts>
constexpr bool listsEachExactlyOnce (const ParameterDeclaration (&... groups)[counts]) noexcept
{
    bool once = true;
    ((
         [&]
         {
             for (const auto& declaration : groups)
                 once = once && timesListed (declaration) == 1;
         }()),
     ...);
    return once && (counts + ...) == allParameters.size();
}
} // namespace ParameterOrderChecks

static_assert (idsAreUnique (allParameters), "saved states and presets find parameters by ID");
static_assert (ParameterOrderChecks::listsEachExactlyOnce (TriggerParameters::all, SwellParameters::all, ShapeParameters::all, ProcessorParameters::all),
               "every declared parameter has exactly one place in the host order");

/** The place of a declaration in allParameters; a declaration missing from it does not compile. */
template <const auto& definition>
constexpr std::size_t parameterPosition()
{
    for (std::size_t i = 0; i < allParameters.size(); ++i)
        if (allParameters[i].declares (definition))
            return i;
    throw "declared but not in allParameters";
}
