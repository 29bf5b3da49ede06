#pragma once

#include "params/ParameterList.h"

#include <type_traits>

/** The class of host parameter each kind of declaration is built as. */
template <typename Declaration>
struct HostParameterOf;
template <>
struct HostParameterOf<FloatSpec>
{
    using type = juce::AudioParameterFloat;
};
template <>
struct HostParameterOf<BoolSpec>
{
    using type = juce::AudioParameterBool;
};
template <>
struct HostParameterOf<ChoiceSpec>
{
    using type = juce::AudioParameterChoice;
};

template <const auto& definition>
using HostParameter = typename HostParameterOf<std::decay_t<decltype (definition)>>::type;

/** The processor's parameter built from a declaration, as the class its kind is built as. The
    processor creates its parameters in the order of allParameters, so the declaration's place there
    is the parameter's index: no use searches by ID. */
template <const auto& definition>
HostParameter<definition>& typedParameter (juce::AudioProcessorValueTreeState& tree)
{
    constexpr auto position = parameterPosition<definition>();
    auto* parameter = static_cast<HostParameter<definition>*> (tree.processor.getParameters()[(int) position]);
    jassert (parameter != nullptr && parameter->getParameterID() == definition.id);
    return *parameter;
}
