// The editor reaches parameters through their declarations, by place rather than by ID: every
// declaration must lead to the parameter built from it, and a write through it must reach the value
// the audio thread reads.
#include "PluginProcessor.h"
#include "params/TypedParameters.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
static_assert (std::is_same_v<HostParameter<SwellParameters::mix>, juce::AudioParameterFloat>);
static_assert (std::is_same_v<HostParameter<ProcessorParameters::bypass>, juce::AudioParameterBool>);
static_assert (std::is_same_v<HostParameter<ProcessorParameters::latencyMode>, juce::AudioParameterChoice>);

/** A value other than the declared default, in the parameter's own units. */
float otherThanDefault (const FloatSpec& definition)
{
    return definition.defaultValue == definition.end ? definition.start : definition.end;
}
bool otherThanDefault (const BoolSpec& definition) { return ! definition.defaultValue; }
int otherThanDefault (const ChoiceSpec& definition) { return (definition.defaultIndex + 1) % definition.count; }

template <const auto& definition>
void expectReachesItsParameter (juce::AudioProcessorValueTreeState& tree)
{
    SCOPED_TRACE (definition.id);
    auto& parameter = typedParameter<definition> (tree);
    ASSERT_EQ (parameter.getParameterID().toStdString(), definition.id);
    EXPECT_EQ (&parameter, tree.getParameter (definition.id));

    const auto value = otherThanDefault (definition);
    ASSERT_NE (tree.getRawParameterValue (definition.id)->load(), (float) value);
    parameter = value;
    EXPECT_EQ (tree.getRawParameterValue (definition.id)->load(), (float) value);
}

template <std::size_t position>
void expectDeclarationReachesItsParameter (juce::AudioProcessorValueTreeState& tree)
{
    constexpr const auto& declaration = allParameters[position];
    if constexpr (declaration.kind == ParameterDeclaration::Kind::floating)
        expectReachesItsParameter<*declaration.floating> (tree);
    else if constexpr (declaration.kind == ParameterDeclaration::Kind::boolean)
        expectReachesItsParameter<*declaration.boolean> (tree);
    else
        expectReachesItsParameter<*declaration.choice> (tree);
}

template <std::size_t... positions>
void expectEveryDeclarationReachesItsParameter (juce::AudioProcessorValueTreeState& tree, std::index_sequence<positions...>)
{
    (expectDeclarationReachesItsParameter<positions> (tree), ...);
}
} // namespace

TEST (TypedParameters, EveryDeclarationReachesTheParameterBuiltFromItAndWritesItsRawValue)
{
    VeskAudioProcessor processor;
    expectEveryDeclarationReachesItsParameter (processor.parameters, std::make_index_sequence<allParameters.size()>());
}
