/*
 * Pins the plug-in's host-facing parameter layout against a hand-written table that gives ids,
 * names, creation order, ranges, skews, defaults and choice texts. Further tests check three
 * things: where the skewed ranges land at half travel and where their defaults sit, the display
 * texts a host shows, and that the bypass parameter is the one with id "bypass". They also check
 * that setting a choice to the top of its travel stores the last index, and that the "rs" and "vs"
 * prefixes joined with their suffixes name existing parameters. Each test builds its own
 * VeskAudioProcessor and reads parameters either from the processor's ordered list or by id from
 * its parameters tree.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Picks which branch of the switch checks a row: only floating rows use the range fields, and only
// choice rows use the choice texts.
enum class Kind { floating, boolean, choice };

struct Expected
{
    const char* id;
    const char* name;
    Kind kind;
    // For bool and choice rows the range fields are not checked. Their defaultValue is still
    // compared with the raw stored value, which for a choice is an index: latencyMode's 2 is "High
    // (1.5 s)".
    float start, end, interval, skew, defaultValue;
    std::vector<const char*> choices;
};

// The complete host-facing layout, in creation order.
const std::vector<Expected> expectedLayout {
    { "threshold", "Threshold", Kind::floating, -60, 0, 0.1f, 1, -24, {} },
    { "sensitivity", "Sensitivity", Kind::floating, 0, 1, 0.001f, 1, 0.5f, {} },
    { "minInterval", "Min Interval", Kind::floating, 1, 500, 0.1f, 0.4f, 100, {} },
    { "knee", "Knee", Kind::floating, 0, 1, 0.001f, 1, 0, {} },
    { "loHz", "Low Freq", Kind::floating, 20, 20000, 1, 0.25f, 20, {} },
    { "hiHz", "High Freq", Kind::floating, 20, 20000, 1, 0.25f, 20000, {} },
    { "probability", "Probability", Kind::floating, 0, 1, 0.001f, 1, 1, {} },
    { "mutation", "Mutation", Kind::floating, 0, 1, 0.001f, 1, 0, {} },
    { "dynamics", "Dynamics", Kind::floating, 0, 1, 0.001f, 1, 0, {} },
    { "rsEnable", "RS Enable", Kind::boolean, 0, 1, 1, 1, 1, {} },
    { "rsPreset", "RS Shape", Kind::choice, 0, 5, 1, 1, 0, { "Bloom", "Sigh", "Ghost", "Spear", "Wave", "Pulse" } },
    { "rsMode", "RS Mode", Kind::choice, 0, 1, 1, 1, 0, { "Reverb", "Spectral" } },
    { "rsLength", "RS Length", Kind::floating, 100, 1400, 1, 0.4f, 500, {} },
    { "rsReverb", "RS Reverb", Kind::floating, 0, 1, 0.001f, 1, 0.4f, {} },
    { "rsMix", "RS Mix", Kind::floating, 0, 1, 0.001f, 1, 0.5f, {} },
    { "rsColor", "RS Color", Kind::floating, 0, 1, 0.001f, 1, 0, {} },
    { "rsDirection", "RS Direction", Kind::choice, 0, 2, 1, 1, 0, { "Before", "After", "Both" } },
    { "rsPitch", "RS Pitch", Kind::floating, -24, 24, 0.1f, 1, 0, {} },
    { "rsHarmony", "RS Harmony", Kind::choice, 0, 8, 1, 1, 0,
      { "Unison", "Octave", "Octave Down", "Fifth", "Power", "Major", "Minor", "Octave Stack", "Played (MIDI)" } },
    { "rsLoHz", "RS Target Low", Kind::floating, 20, 20000, 1, 0.25f, 20, {} },
    { "rsHiHz", "RS Target High", Kind::floating, 20, 20000, 1, 0.25f, 20000, {} },
    { "vsEnable", "VS Enable", Kind::boolean, 0, 1, 1, 1, 1, {} },
    { "vsPreset", "VS Shape", Kind::choice, 0, 6, 1, 1, 0, { "Duck", "Pump", "Fade In", "Fade Out", "Sine", "Sawtooth", "Reverse Saw" } },
    { "vsLength", "VS Length", Kind::floating, 50, 2000, 1, 0.4f, 200, {} },
    { "vsIntensity", "VS Intensity", Kind::floating, 0, 1, 0.001f, 1, 1, {} },
    { "vsMix", "VS Mix", Kind::floating, 0, 1, 0.001f, 1, 1, {} },
    { "vsLoHz", "VS Target Low", Kind::floating, 20, 20000, 1, 0.25f, 20, {} },
    { "vsHiHz", "VS Target High", Kind::floating, 20, 20000, 1, 0.25f, 20000, {} },
    { "outputGain", "Output Gain", Kind::floating, -24, 24, 0.1f, 1, 0, {} },
    { "bypass", "Bypass", Kind::boolean, 0, 1, 1, 1, 0, {} },
    { "latencyMode", "Latency", Kind::choice, 0, 2, 1, 1, 2, { "Low (250 ms)", "Medium (600 ms)", "High (1.5 s)" } },
};
} // namespace

// Table row i is compared with list entry i, so reordering either the table or the processor's
// creation order fails here even when every id still exists.
TEST (ParameterLayout, MatchesTheHostTableInOrder)
{
    VeskAudioProcessor processor;
    const auto& list = processor.getParameters();
    // ASSERT stops the test on a count mismatch, so list[(int) i] below never reads past the end.
    ASSERT_EQ (list.size(), (int) expectedLayout.size());

    for (size_t i = 0; i < expectedLayout.size(); ++i)
    {
        const auto& e = expectedLayout[i];
        SCOPED_TRACE (e.id);
        auto* withId = dynamic_cast<juce::RangedAudioParameter*> (list[(int) i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), e.id);
        EXPECT_EQ (withId->getName (100), e.name);
        // Every parameter is expected to carry version hint 1.
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_EQ (withId->getLabel(), "");
        // latencyMode is the only parameter a host may not automate.
        EXPECT_EQ (withId->isAutomatable(), juce::String (e.id) != "latencyMode");
        // The raw value is in real units, not normalised. For a bool it is 0 or 1, and for a
        // choice it is the index.
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (e.id)->load(), e.defaultValue);

        switch (e.kind)
        {
            case Kind::floating:
            {
                auto* p = dynamic_cast<juce::AudioParameterFloat*> (withId);
                ASSERT_NE (p, nullptr);
                EXPECT_FLOAT_EQ (p->range.start, e.start);
                EXPECT_FLOAT_EQ (p->range.end, e.end);
                EXPECT_FLOAT_EQ (p->range.interval, e.interval);
                EXPECT_FLOAT_EQ (p->range.skew, e.skew);
                // With symmetricSkew off, the skew bends the whole range from its start; the
                // half-travel formula in SkewedRangesAtHalfTravel relies on this.
                EXPECT_FALSE (p->range.symmetricSkew);
                break;
            }
            case Kind::boolean:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (withId), nullptr);
                break;
            case Kind::choice:
            {
                auto* p = dynamic_cast<juce::AudioParameterChoice*> (withId);
                ASSERT_NE (p, nullptr);
                // ASSERT keeps the loop's indices in range of both choice lists.
                ASSERT_EQ (p->choices.size(), (int) e.choices.size());
                for (size_t c = 0; c < e.choices.size(); ++c)
                    EXPECT_EQ (p->choices[(int) c], e.choices[c]);
                break;
            }
        }
    }
}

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
        // A skewed range maps a position p to start + (end - start) * p^(1/skew). For loHz,
        // 20..20000 with skew 0.25, this gives 0.5^4 = 0.0625 and 20 + 19980 * 0.0625 = 1268.75.
        // For minInterval, 1..500 with skew 0.4, it gives 1 + 499 * 0.5^2.5 ≈ 89.21.
        const float unsnapped = start + (end - start) * std::pow (0.5f, 1.0f / p->range.skew);
        EXPECT_NEAR (unsnapped, c.valueAtHalf, 0.01f);
        // The default's position is ((default - start) / (end - start))^skew. For rsLength,
        // default 500 on 100..1400 with skew 0.4, that is (400 / 1300)^0.4 ≈ 0.6241. A default at
        // either end of the range sits at exactly 0 or 1.
        EXPECT_NEAR (p->convertTo0to1 (p->get()), c.positionOfDefault, 0.0001f);
    }
}

TEST (ParameterLayout, HostTextsAndBypass)
{
    VeskAudioProcessor processor;
    // Reads the text for the parameter's current normalised value. The expected texts carry as
    // many decimals as each step: -24.0 for a 0.1 step, 0.500 for 0.001 and 20 for 1.
    auto text = [&] (const char* id) { auto* p = processor.parameters.getParameter (id); return p->getText (p->getValue(), 100); };
    EXPECT_EQ (text ("rsPreset"), "Bloom");
    EXPECT_EQ (text ("latencyMode"), "High (1.5 s)");
    EXPECT_EQ (text ("threshold"), "-24.0");
    EXPECT_EQ (text ("sensitivity"), "0.500");
    EXPECT_EQ (text ("loHz"), "20");

    // The processor must hand the host its "bypass" parameter as the bypass control, and it must
    // start off.
    auto* bypass = processor.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (bypass)->getParameterID(), "bypass");
    EXPECT_FLOAT_EQ (bypass->getValue(), 0.0f);
}

TEST (ParameterLayout, LastChoicesStoreTheirIndex)
{
    VeskAudioProcessor processor;
    // A normalised 1.0 must store the last index: vsPreset has seven choices, so 6, and rsPreset
    // has six, so 5.
    for (auto [id, last] : { std::pair { "vsPreset", 6.0f }, std::pair { "rsPreset", 5.0f } })
    {
        processor.parameters.getParameter (id)->setValueNotifyingHost (1.0f);
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (id)->load(), last) << id;
    }
}

TEST (ParameterLayout, ModulePrefixesFormExistingIds)
{
    VeskAudioProcessor processor;
    // getParameter returns nullptr for an unknown id. Any renamed id that breaks a
    // prefix-plus-suffix pair fails here.
    for (auto prefix : { "rs", "vs" })
        for (auto suffix : { "Enable", "Preset", "Length", "Mix", "LoHz", "HiHz" })
            EXPECT_NE (processor.parameters.getParameter (juce::String (prefix) + suffix), nullptr) << prefix << suffix;
    // These suffixes exist only for the "rs" module, and "vsIntensity" only for "vs".
    for (auto suffix : { "Reverb", "Mode", "Color", "Direction", "Pitch", "Harmony" })
        EXPECT_NE (processor.parameters.getParameter (juce::String ("rs") + suffix), nullptr) << suffix;
    EXPECT_NE (processor.parameters.getParameter ("vsIntensity"), nullptr);
}
