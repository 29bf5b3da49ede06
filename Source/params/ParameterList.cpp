#include "params/ParameterList.h"

namespace
{
// Every parameter is at version 1 of its ID.
constexpr int versionHint = 1;

std::unique_ptr<juce::RangedAudioParameter> floatParameter (const FloatSpec& spec)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { spec.id, versionHint }, spec.name,
                                                        juce::NormalisableRange<float> { spec.start, spec.end, spec.interval, spec.skew },
                                                        spec.defaultValue, juce::AudioParameterFloatAttributes().withAutomatable (spec.automatable));
}

std::unique_ptr<juce::RangedAudioParameter> boolParameter (const BoolSpec& spec)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { spec.id, versionHint }, spec.name, spec.defaultValue,
                                                       juce::AudioParameterBoolAttributes().withAutomatable (spec.automatable));
}

std::unique_ptr<juce::RangedAudioParameter> choiceParameter (const ChoiceSpec& spec)
{
    juce::StringArray choices;
    for (int i = 0; i < spec.count; ++i)
        choices.add (spec.choices[i]);
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { spec.id, versionHint }, spec.name, choices, spec.defaultIndex,
                                                         juce::AudioParameterChoiceAttributes().withAutomatable (spec.automatable));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& declaration : allParameters)
    {
        switch (declaration.kind)
        {
            case ParameterDeclaration::Kind::floating: layout.add (floatParameter (*declaration.floating)); break;
            case ParameterDeclaration::Kind::boolean: layout.add (boolParameter (*declaration.boolean)); break;
            case ParameterDeclaration::Kind::choice: layout.add (choiceParameter (*declaration.choice)); break;
        }
    }
    return layout;
}
