// Tools set parameters through ParameterStore where the plug-in sets its parameter objects; every
// value must come out bit for bit as the plug-in's own, or a render would differ from the plug-in.
#include "PluginProcessor.h"
#include "params/ParameterValues.h"
#include "state/ParameterStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
// Copies the float's bits so comparisons tell -0.0 from 0.0 and can match two NaNs, which == never
// treats as equal.
std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

// Positions are indexes into allParameters, looked up on a real processor by that declaration's
// id. The store and the plug-in are therefore addressed by the same numbering.
struct PluginParameters
{
    juce::RangedAudioParameter& at (std::size_t position) { return *processor.parameters.getParameter (allParameters[position].id()); }
    float raw (std::size_t position) { return processor.parameters.getRawParameterValue (allParameters[position].id())->load(); }

    /** Restores one entry as a saved state's parameter tree carries it: as text. */
    void restore (std::size_t position, const juce::String& value)
    {
        // A saved state's round trip: the whole tree goes out to XML and back. The one edited
        // entry is then parsed by the plug-in's own state loading, while the others keep their
        // current values.
        auto tree = processor.parameters.copyState();
        tree.getChildWithProperty ("id", allParameters[position].id()).setProperty ("value", value, nullptr);
        processor.parameters.replaceState (juce::ValueTree::fromXml (*tree.createXml()));
    }

    VeskAudioProcessor processor;
};

/** Both sides hold the same values, to the bit, with the same texts. */
void expectSame (PluginParameters& plugin, const ParameterStore& store, std::size_t position)
{
    SCOPED_TRACE (allParameters[position].id());
    auto& parameter = plugin.at (position);
    // Both sides must agree three ways: the real-unit value, the normalised value, and the text a
    // host would show.
    EXPECT_EQ (bitsOf (store.value (position)), bitsOf (plugin.raw (position)));
    EXPECT_EQ (bitsOf (store.normalisedValue (position)), bitsOf (parameter.getValue()));
    EXPECT_EQ (ParameterStore::text (position, store.normalisedValue (position)), parameter.getCurrentValueAsText());
}

const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();
} // namespace

TEST (ParameterStore, StartsAsThePluginsParametersWithTheirDefaultsAndTexts)
{
    PluginParameters plugin;
    const ParameterStore store;
    for (std::size_t i = 0; i < allParameters.size(); ++i)
    {
        expectSame (plugin, store, i);
        auto& parameter = plugin.at (i);
        EXPECT_EQ (bitsOf (ParameterStore::normalisedDefault (i)), bitsOf (parameter.getDefaultValue()));
        // restoredDefault must equal what the plug-in reads in place of a non-finite value.
        EXPECT_EQ (bitsOf (ParameterStore::restoredDefault (i)), bitsOf (parameterDefault (parameter)));
        for (const float normalised : { 0.0f, 0.37f, 1.0f })
            EXPECT_EQ (ParameterStore::text (i, normalised), parameter.getText (normalised, 0)) << allParameters[i].id();
    }
}

TEST (ParameterStore, HostValuesLandAsOnThePluginsParameters)
{
    // Covers values outside 0..1 (-0.5, 1.5), values just either side of 0.5 for rounding to steps
    // and choices, and values close to 0.
    const float edges[] = { -0.5f, 0.0f, 1e-7f, 0.0004f, 0.1234567f, 0.5f, 0.49999997f, 0.5000001f, 0.999f, 1.0f, 1.5f };
    // A fixed seed makes the 200 random values the same on every run.
    juce::Random random (3);
    PluginParameters plugin;
    ParameterStore store;
    for (std::size_t i = 0; i < allParameters.size(); ++i)
    {
        std::vector<float> values (std::begin (edges), std::end (edges));
        for (int n = 0; n < 200; ++n)
            values.push_back (random.nextFloat());
        for (const float normalised : values)
        {
            plugin.at (i).setValueNotifyingHost (normalised);
            // The same normalised value goes to both sides. The store must clamp and snap it
            // exactly as the parameter object does.
            store.setNormalised (i, normalised);
            expectSame (plugin, store, i);
        }
    }
}

TEST (ParameterStore, RestoredValuesLandAsOnThePluginsParameters)
{
    // Saved states hold text; what it reads as is what both sides are given.
    const juce::String texts[] = { "-100000", "-24", "0", "0.0004", "0.5", "0.6", "1", "1.5", "2", "7.49", "7.5", "8", "19.99",
                                   "333.3333", "999.5", "20000", "1e40", "-1e40", "inf", "abc", "" };
    PluginParameters plugin;
    ParameterStore store;
    for (std::size_t i = 0; i < allParameters.size(); ++i)
        for (const auto& text : texts)
        {
            plugin.restore (i, text);
            // The store gets the number juce::var reads from the same text. Malformed entries such
            // as "abc" or "" therefore reach both sides as the same number.
            store.restore (i, (float) juce::var (text));
            expectSame (plugin, store, i);
        }
}

TEST (ParameterStore, TheBlocksSnapshotReadsAsThePluginsAndAFiniteDefaultForANonFiniteValue)
{
    PluginParameters plugin;
    ParameterStore store;
    juce::Random random (5);
    for (std::size_t i = 0; i < allParameters.size(); ++i)
    {
        const float normalised = random.nextFloat();
        plugin.at (i).setValueNotifyingHost (normalised);
        store.setNormalised (i, normalised);
    }
    // Restored first: the plug-in's tree is written out as text for it, which JUCE cannot do for a NaN.
    store.restore (parameterPosition<ShapeParameters::length>(), infinity);
    // The plug-in side takes the text "inf", parsed the way a saved state is.
    plugin.restore (parameterPosition<ShapeParameters::length>(), "inf");
    for (const std::size_t broken : { parameterPosition<SwellParameters::mix>(), parameterPosition<TriggerParameters::threshold>() })
    {
        plugin.at (broken).setValueNotifyingHost (notANumber); // JUCE's parameters keep a NaN a host sets
        store.setNormalised (broken, notANumber);
    }

    ParameterSnapshot fromPlugin;
    // fill is the plug-in's own per-block read. The store's snapshot must match it bit for bit,
    // including the defaults substituted for the two NaNs and the infinity.
    ParameterValues (plugin.processor.parameters).fill (fromPlugin);
    const auto fromStore = store.snapshot();
    for (std::size_t i = 0; i < allParameters.size(); ++i)
    {
        EXPECT_TRUE (std::isfinite (fromStore[i])) << allParameters[i].id();
        EXPECT_EQ (bitsOf (fromStore[i]), bitsOf (fromPlugin[i])) << allParameters[i].id();
    }
}

TEST (ParameterStore, FindsAnIdExactlyFirstThenIgnoringCase)
{
    // An exact match is tried first, then a case-insensitive one. A prefix such as "rsMi" or an
    // empty id finds nothing.
    EXPECT_EQ (ParameterStore::find ("rsMix"), parameterPosition<SwellParameters::mix>());
    EXPECT_EQ (ParameterStore::find ("RSMIX"), parameterPosition<SwellParameters::mix>());
    EXPECT_EQ (ParameterStore::find ("latencymode"), parameterPosition<ProcessorParameters::latencyMode>());
    EXPECT_FALSE (ParameterStore::find ("rsMi").has_value());
    EXPECT_FALSE (ParameterStore::find ("").has_value());
    EXPECT_EQ (ParameterStore::findExactly ("rsMix"), parameterPosition<SwellParameters::mix>());
    // findExactly never ignores case, so "RSMIX" finds nothing.
    EXPECT_FALSE (ParameterStore::findExactly ("RSMIX").has_value());
}
