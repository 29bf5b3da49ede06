// A host that sets a parameter to NaN or an infinity must not reach the audio or the saved state with it.
// JUCE's parameters keep a NaN (their range limits pass it through), so the reader and the state save
// read such a parameter as its default.
#include "params/ParameterValues.h"
#include "support/DrumLoop.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

using Output = std::vector<std::vector<float>>;

/** Sets a normalised value on a parameter the way a host does: either only `setValue`, as a host
    pushing automation does, or through `setValueNotifyingHost`, as a host-side control does. */
enum class HostCall
{
    setValue,
    setValueNotifyingHost
};

void setFromHost (juce::AudioProcessorParameter& parameter, float normalised, HostCall call)
{
    if (call == HostCall::setValue)
    {
        parameter.setValue (normalised);
        parameter.sendValueChangedMessageToListeners (normalised); // what JUCE's plug-in wrappers do next
    }
    else
    {
        parameter.setValueNotifyingHost (normalised);
    }
}

std::string savedXml (VeskAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    return xml != nullptr ? xml->toString().toStdString() : std::string {};
}

void expectFiniteSavedValues (VeskAudioProcessor& processor)
{
    const auto text = juce::String (savedXml (processor));
    ASSERT_TRUE (text.isNotEmpty());
    EXPECT_FALSE (text.containsIgnoreCase ("nan")) << text;
    EXPECT_FALSE (text.containsIgnoreCase ("inf")) << text;

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    const auto* tree = xml->getChildByName ("Parameters");
    ASSERT_NE (tree, nullptr);
    EXPECT_EQ (tree->getNumChildElements(), (int) allParameters.size());
    for (const auto* entry : tree->getChildIterator())
        EXPECT_TRUE (std::isfinite (entry->getDoubleAttribute ("value", nan))) << entry->getStringAttribute ("id");
}

struct Case
{
    const char* name;
    float value;
    HostCall call;
};

void PrintTo (const Case& c, std::ostream* out) { *out << c.name; }

class NonFiniteParameterSet : public testing::TestWithParam<Case>
{
};

// Each parameter on its own, then all of them at once, set halfway through a drum loop: the rest of the
// loop renders finite and the state saved afterwards holds only numbers.
TEST_P (NonFiniteParameterSet, OutputAndSavedStateStayFinite)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "hydrogen-drumkits is not installed";
    const auto& c = GetParam();
    const double rate = 48000.0;
    const auto input = DrumLoop::rockPattern (rate, 3.0).channels();
    const auto half = (long) input[0].size() / 2;
    const Output firstHalf { { input[0].begin(), input[0].begin() + half }, { input[1].begin(), input[1].begin() + half } };
    const Output secondHalf { { input[0].begin() + half, input[0].end() }, { input[1].begin() + half, input[1].end() } };

    const int parameterCount = VeskAudioProcessor().getParameters().size();
    constexpr int everyParameter = -1;
    std::vector<int> targets (juce::jmax (0, parameterCount));
    std::iota (targets.begin(), targets.end(), 0);
    targets.push_back (everyParameter);

    for (const int poisoned : targets)
    {
        ProcessorHarness harness (rate);
        harness.set ("rsDirection", 2.0f); // a riser and a tail for every hit
        harness.prepare();
        harness.render (firstHalf);

        const auto& parameters = harness.processor.getParameters();
        for (int index = 0; index < parameterCount; ++index)
            if (poisoned == everyParameter || poisoned == index)
                setFromHost (*parameters[index], c.value, c.call);
        const auto where = poisoned == everyParameter ? juce::String ("every parameter")
                                                      : dynamic_cast<juce::RangedAudioParameter*> (parameters[poisoned])->paramID;
        SCOPED_TRACE (where.toStdString());

        const auto output = harness.render (secondHalf);
        for (size_t ch = 0; ch < output.size(); ++ch)
            for (size_t i = 0; i < output[ch].size(); ++i)
                ASSERT_TRUE (std::isfinite (output[ch][i])) << "channel " << ch << " sample " << i;
        expectFiniteSavedValues (harness.processor);
        EXPECT_GE (harness.processor.telemetry().latencySamples.load(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P (EveryParameter, NonFiniteParameterSet,
                          testing::Values (Case { "NaNSet", nan, HostCall::setValue },
                                           Case { "NaNNotifying", nan, HostCall::setValueNotifyingHost },
                                           Case { "PlusInfinitySet", inf, HostCall::setValue },
                                           Case { "PlusInfinityNotifying", inf, HostCall::setValueNotifyingHost },
                                           Case { "MinusInfinitySet", -inf, HostCall::setValue },
                                           Case { "MinusInfinityNotifying", -inf, HostCall::setValueNotifyingHost }),
                          [] (const testing::TestParamInfo<Case>& info) { return std::string (info.param.name); });

// A float or bool parameter holding NaN works as its default: the processor renders and saves exactly
// what a processor left at its defaults does. (A choice turns NaN into a valid index by itself.)
TEST (NonFiniteParameter, NaNWorksAsTheDefault)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "hydrogen-drumkits is not installed";
    const double rate = 48000.0;
    const auto input = DrumLoop::rockPattern (rate, 3.0).channels();

    const auto renderAndSave = [&] (bool withNaN, std::string& saved)
    {
        ProcessorHarness harness (rate);
        int poisoned = 0;
        if (withNaN)
            for (auto* parameter : harness.processor.getParameters())
                if (dynamic_cast<juce::AudioParameterChoice*> (parameter) == nullptr)
                {
                    parameter->setValueNotifyingHost (nan);
                    EXPECT_TRUE (std::isnan (parameter->getValue())); // JUCE keeps it; the reader must not
                    ++poisoned;
                }
        const auto nonChoices = std::count_if (allParameters.begin(), allParameters.end(),
                                               [] (const auto& declaration) { return declaration.kind != ParameterDeclaration::Kind::choice; });
        EXPECT_EQ (poisoned, withNaN ? (int) nonChoices : 0);
        harness.prepare();
        auto output = harness.render (input);
        saved = savedXml (harness.processor);
        return output;
    };

    std::string savedWithDefaults, savedWithNaN;
    const Output expected = renderAndSave (false, savedWithDefaults);
    const Output actual = renderAndSave (true, savedWithNaN);

    ASSERT_EQ (actual.size(), expected.size());
    for (size_t ch = 0; ch < expected.size(); ++ch)
        for (size_t i = 0; i < expected[ch].size(); ++i)
            ASSERT_EQ (actual[ch][i], expected[ch][i]) << "channel " << ch << " sample " << i;
    EXPECT_EQ (savedWithNaN, savedWithDefaults);
}

TEST (NonFiniteParameter, ReaderSubstitutesTheFallback)
{
    struct ReadCase
    {
        float raw;
        float value, clampedToUnit;
        bool on;
        int choiceUpTo3;
    };
    const float fallback = 2.0f;
    const ReadCase cases[] = {
        { nan, 2.0f, 1.0f, true, 2 },      { inf, 2.0f, 1.0f, true, 2 },     { -inf, 2.0f, 1.0f, true, 2 },
        { 0.25f, 0.25f, 0.25f, false, 0 }, { -3.0f, -3.0f, 0.0f, false, 0 }, { 7.9f, 7.9f, 1.0f, true, 3 },
    };
    constexpr FloatSpec unit { "unit", "Unit", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f };
    static constexpr const char* fourChoices[] = { "A", "B", "C", "D" };
    constexpr ChoiceSpec upTo3 = choiceSpec ("upTo3", "Up To 3", fourChoices, 0);
    for (const auto& c : cases)
    {
        const std::atomic<float> raw { c.raw };
        const RawParameterValue parameter { &raw, fallback };
        EXPECT_EQ (parameter.read(), c.value) << c.raw;
        EXPECT_EQ (unit.clamp (parameter.read()), c.clampedToUnit) << c.raw;
        EXPECT_EQ (BoolSpec::isOn (parameter.read()), c.on) << c.raw;
        EXPECT_EQ (upTo3.index (parameter.read()), c.choiceUpTo3) << c.raw;
    }
}
} // namespace
