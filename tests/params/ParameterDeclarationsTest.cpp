// The host parameters are built from one declaration each; what the built parameters hold must be what
// the declarations say, since the engines clamp with the declared ranges and the audio thread reads a
// NaN as the declared default.
#include "PluginProcessor.h"
#include "curves/CurveModel.h"
#include "params/ParameterList.h"
#include "params/ParameterValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

// Pairs allParameters[i] with the processor's i-th parameter, so the processor must create its
// parameters in declaration order. A declaration with neither floating nor boolean set falls to
// the choice branch.
TEST (ParameterDeclarations, BuiltParametersHoldTheDeclaredValues)
{
    VeskAudioProcessor processor;
    const auto& built = processor.getParameters();
    // ASSERT stops the test on a count mismatch, so built[(int) i] never reads past the end.
    ASSERT_EQ ((size_t) built.size(), allParameters.size());

    std::set<std::string> ids;
    for (size_t i = 0; i < allParameters.size(); ++i)
    {
        const auto& declaration = allParameters[i];
        SCOPED_TRACE (declaration.id());
        // insert reports false in .second when the id is already in the set, so a second
        // declaration with the same id fails here.
        EXPECT_TRUE (ids.insert (declaration.id()).second) << "declared twice";

        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (built[(int) i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), declaration.id());
        // parameterDefault is what a reader falls back to for a NaN. Each branch below compares it
        // with that kind's declared default: the value, 1 or 0 for a bool, or the default index as
        // a float.
        const float readDefault = parameterDefault (*parameter);
        if (const auto* definition = declaration.floating)
        {
            auto* floating = dynamic_cast<juce::AudioParameterFloat*> (parameter);
            ASSERT_NE (floating, nullptr);
            // The name is fetched with a 100-character limit, so a declared name longer than that
            // would not compare equal.
            EXPECT_EQ (floating->getName (100), definition->name);
            EXPECT_EQ (floating->range.start, definition->start);
            EXPECT_EQ (floating->range.end, definition->end);
            EXPECT_EQ (floating->range.interval, definition->interval);
            EXPECT_EQ (floating->range.skew, definition->skew);
            EXPECT_EQ (readDefault, definition->defaultValue) << "a NaN reads as the declared default";
            EXPECT_EQ (floating->isAutomatable(), definition->automatable);
        }
        else if (const auto* definition = declaration.boolean)
        {
            ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
            EXPECT_EQ (parameter->getName (100), definition->name);
            // A bool's default is compared as the number a reader sees: 1.0 for on, 0.0 for off.
            EXPECT_EQ (readDefault, definition->defaultValue ? 1.0f : 0.0f);
            EXPECT_EQ (parameter->isAutomatable(), definition->automatable);
        }
        else
        {
            const auto* choiceSpec = declaration.choice;
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
            ASSERT_NE (choice, nullptr);
            EXPECT_EQ (choice->getName (100), choiceSpec->name);
            // ASSERT keeps the index loop below in range of both choice lists.
            ASSERT_EQ (choice->choices.size(), choiceSpec->count);
            for (int c = 0; c < choiceSpec->count; ++c)
                EXPECT_EQ (choice->choices[c], choiceSpec->choices[c]);
            EXPECT_EQ (readDefault, (float) choiceSpec->defaultIndex);
            EXPECT_EQ (choice->isAutomatable(), choiceSpec->automatable);
        }
    }
}

TEST (ParameterDeclarations, TemplateChoicesNameEveryCurveTemplate)
{
    // Equal counts mean each curve template has one choice entry and no choice entry lacks a
    // template.
    EXPECT_EQ (SwellParameters::templateChoice.count, curveTemplateCount (CurveKind::swell));
    EXPECT_EQ (ShapeParameters::templateChoice.count, curveTemplateCount (CurveKind::shape));
}

// Each declaration reads its own parameter's value, and its default while the tree holds NaN.
TEST (ParameterDeclarations, ValuesAreReadThroughTheirDeclarations)
{
    VeskAudioProcessor processor;
    // Built before any value is set. The expectations below only hold if it reads the tree's
    // current values at each call.
    const ParameterValues values (processor.parameters);
    // Sends the value the way a host does, as a 0..1 position. The read-back value is what the
    // range maps that position back to: -31.5 on threshold's -60..0 range is position 0.475.
    const auto set = [&processor] (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    set (TriggerParameters::threshold.id, -31.5f);
    set (SwellParameters::length.id, 777.0f);
    set (SwellParameters::direction.id, 1.0f);
    set (ShapeParameters::hiHz.id, 4321.0f);
    set (ProcessorParameters::bypass.id, 1.0f);
    set (ProcessorParameters::latencyMode.id, 1.0f);

    EXPECT_EQ (values.value<TriggerParameters::threshold>(), -31.5f);
    // Parameters left untouched read as their declared defaults. Choices read as indices and bools
    // through isOn.
    EXPECT_EQ (values.value<TriggerParameters::sensitivity>(), TriggerParameters::sensitivity.defaultValue);
    EXPECT_EQ (values.value<SwellParameters::length>(), 777.0f);
    EXPECT_EQ (values.index<SwellParameters::direction>(), 1);
    EXPECT_EQ (values.index<SwellParameters::harmony>(), 0);
    EXPECT_EQ (values.value<ShapeParameters::hiHz>(), 4321.0f);
    EXPECT_EQ (values.value<ShapeParameters::loHz>(), ShapeParameters::loHz.defaultValue);
    EXPECT_TRUE (values.isOn<ProcessorParameters::bypass>());
    EXPECT_EQ (values.index<ProcessorParameters::latencyMode>(), 1);

    // The NaN goes in as a normalised value. The tree stores it as is, as the next line asserts,
    // and value<> must then return the declared default instead.
    processor.parameters.getParameter (SwellParameters::length.id)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE (std::isnan (processor.parameters.getRawParameterValue (SwellParameters::length.id)->load()));
    EXPECT_EQ (values.value<SwellParameters::length>(), SwellParameters::length.defaultValue);
}
