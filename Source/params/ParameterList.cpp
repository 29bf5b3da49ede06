/*
 * Turns the declaration table allParameters into JUCE host parameters: each declaration's kind
 * picks one of three builders, which copy its ID, name, range or choices, default and automatable
 * flag into the matching JUCE parameter type, and the layout holds them in table order.
 */
#include "params/ParameterList.h"

namespace
{
// Every parameter is at version 1 of its ID.
constexpr int versionHint = 1;

std::unique_ptr<juce::RangedAudioParameter> floatParameter (const FloatSpec& definition)
{
    // The interval and skew go into the range exactly as declared.
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { definition.id, versionHint }, definition.name,
                                                        juce::NormalisableRange<float> { definition.start, definition.end, definition.interval, definition.skew },
                                                        definition.defaultValue, juce::AudioParameterFloatAttributes().withAutomatable (definition.automatable));
}

std::unique_ptr<juce::RangedAudioParameter> boolParameter (const BoolSpec& definition)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { definition.id, versionHint }, definition.name, definition.defaultValue,
                                                       juce::AudioParameterBoolAttributes().withAutomatable (definition.automatable));
}

std::unique_ptr<juce::RangedAudioParameter> choiceParameter (const ChoiceSpec& definition)
{
    juce::StringArray choices;
    // Only the first count entries of choices are read, and the default index counts within this
    // list.
    for (int i = 0; i < definition.count; ++i)
        choices.add (definition.choices[i]);
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { definition.id, versionHint }, definition.name, choices, definition.defaultIndex,
                                                         juce::AudioParameterChoiceAttributes().withAutomatable (definition.automatable));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& declaration : allParameters)
    {
        // Only the pointer that matches the declaration's kind is dereferenced, so each
        // declaration must set that one; a kind with no case here adds nothing.
        switch (declaration.kind)
        {
            case ParameterDeclaration::Kind::floating: layout.add (floatParameter (*declaration.floating)); break;
            case ParameterDeclaration::Kind::boolean: layout.add (boolParameter (*declaration.boolean)); break;
            case ParameterDeclaration::Kind::choice: layout.add (choiceParameter (*declaration.choice)); break;
        }
    }
    return layout;
}
