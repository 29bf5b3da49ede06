#include "PluginProcessor.h"

#include <gtest/gtest.h>

TEST (ParameterLayout, SkewedRangesAtHalfTravel)
{
    struct Case { const char* id; float valueAtHalf; float positionOfDefault; };
    const Case cases[] = {
        { "minInterval", 89.21f, 0.5236f },
        { "loHz", 1268.75f, 0.0f },
        { "hiHz", 1268.75f, 1.0f },
        { "rsLoHz", 1268.75f, 0.0f },
        { "rsHiHz", 1268.75f, 1.0f },
        { "vsLoHz", 1268.75f, 0.0f },
        { "vsHiHz", 1268.75f, 1.0f },
        { "rsLength", 329.81f, 0.6241f },
        { "vsLength", 394.71f, 0.3584f },
    };
    VeskAudioProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (processor.parameters.getParameter (c.id));
        ASSERT_NE (p, nullptr);
        // Unsnapped: the interval would round the half-travel value to the parameter's step.
        const float start = p->range.start, end = p->range.end;
        const float unsnapped = start + (end - start) * std::pow (0.5f, 1.0f / p->range.skew);
        EXPECT_NEAR (unsnapped, c.valueAtHalf, 0.01f);
        EXPECT_NEAR (p->convertTo0to1 (p->get()), c.positionOfDefault, 0.0001f);
    }
}

TEST (ParameterLayout, HostTextsAndBypass)
{
    VeskAudioProcessor processor;
    auto text = [&] (const char* id) { auto* p = processor.parameters.getParameter (id); return p->getText (p->getValue(), 100); };
    EXPECT_EQ (text ("rsPreset"), "Bloom");
    EXPECT_EQ (text ("latencyMode"), "High (1.5 s)");
    EXPECT_EQ (text ("threshold"), "-24.0");
    EXPECT_EQ (text ("sensitivity"), "0.500");
    EXPECT_EQ (text ("loHz"), "20");

    auto* bypass = processor.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (bypass)->getParameterID(), "bypass");
    EXPECT_FLOAT_EQ (bypass->getValue(), 0.0f);
}

TEST (ParameterLayout, LastChoicesStoreTheirIndex)
{
    VeskAudioProcessor processor;
    for (auto [id, last] : { std::pair { "vsPreset", 6.0f }, std::pair { "rsPreset", 5.0f } })
    {
        processor.parameters.getParameter (id)->setValueNotifyingHost (1.0f);
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (id)->load(), last) << id;
    }
}

TEST (ParameterLayout, ModulePrefixesFormExistingIds)
{
    VeskAudioProcessor processor;
    for (auto prefix : { "rs", "vs" })
        for (auto suffix : { "Enable", "Preset", "Length", "Mix", "LoHz", "HiHz" })
            EXPECT_NE (processor.parameters.getParameter (juce::String (prefix) + suffix), nullptr) << prefix << suffix;
    for (auto suffix : { "Reverb", "Mode", "Color", "Direction", "Pitch", "Harmony" })
        EXPECT_NE (processor.parameters.getParameter (juce::String ("rs") + suffix), nullptr) << suffix;
    EXPECT_NE (processor.parameters.getParameter ("vsIntensity"), nullptr);
}
