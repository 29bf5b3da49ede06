// The shipped VST3 and LV2 bundles, loaded through JUCE's own hosting code the way a host loads them,
// checked against an in-process VeskAudioProcessor built from the same sources.
#include "PluginProcessor.h"
#include "dsp/TriggerParameters.h"
#include "params/ParameterList.h"
#include "support/DrumLoop.h"
#include "support/TempoPlayHead.h"
#include "vst3-check/JuceVst3Ids.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <map>

namespace
{
constexpr double hostRate = 48000.0;
constexpr int hostBlock = 512;
constexpr const char* lv2Uri = "urn:ostrelaudio:vesk";

enum class Format
{
    vst3,
    lv2
};

std::string formatName (const testing::TestParamInfo<Format>& info) { return info.param == Format::vst3 ? "VST3" : "LV2"; }

/** One format's loader; keeps the format alive as long as the instances it made. */
struct Host
{
    explicit Host (Format formatToUse) : format (formatToUse)
    {
        if (format == Format::vst3)
            pluginFormat = std::make_unique<juce::VST3PluginFormat>();
        else
            pluginFormat = std::make_unique<juce::LV2PluginFormat>();
    }

    /** The plug-in in the built bundle, at 48 kHz with 512-sample blocks; null (with a test failure)
        when it cannot be loaded. */
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        if (format == Format::vst3)
        {
            pluginFormat->findAllTypesForFile (found, VESK_VST3_BUNDLE);
        }
        else
        {
            // Loads every bundle beside ours; the plug-in is then found by its URI. JUCE has already
            // loaded the user's LV2 folders, and lilv keeps the first bundle of a URI, so the tests
            // run with a HOME of their own where no installed copy can shadow the built one.
            const juce::File bundle (VESK_LV2_BUNDLE);
            pluginFormat->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
            pluginFormat->findAllTypesForFile (found, lv2Uri);
        }
        if (found.isEmpty())
        {
            ADD_FAILURE() << "no plug-in found in the built bundle";
            return {};
        }

        juce::String error;
        auto instance = pluginFormat->createInstanceFromDescription (*found[0], hostRate, hostBlock, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    Format format;
    std::unique_ptr<juce::AudioPluginFormat> pluginFormat;
};

/** True for parameters a format adds by itself: JUCE's VST3 wrapper stands in for MIDI controllers
    (which VST3 has no events for) with parameters, and JUCE's LV2 host shows the lv2:enabled port as a
    parameter with a "sym:" ID (the plug-in's own have "des:" IDs). */
bool isAddedByFormat (const juce::AudioProcessorParameter& parameter)
{
    const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter);
    if (hosted == nullptr)
        return false;
    const auto id = hosted->getParameterID();
    return id.startsWith ("sym:") || JuceVst3Ids::isMidiControllerStandIn (id);
}

/** The plug-in's own parameters as the host sees them. */
std::vector<juce::AudioProcessorParameter*> ownParameters (const juce::AudioProcessor& processor)
{
    std::vector<juce::AudioProcessorParameter*> own;
    for (auto* parameter : processor.getParameters())
        if (! isAddedByFormat (*parameter))
            own.push_back (parameter);
    return own;
}

juce::AudioProcessorParameter* findParameter (const juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : ownParameters (processor))
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

/** Settings in the parameters' own units, applied to an in-process or a hosted processor alike by
    display name. The normalised value comes from the plug-in's own layout; hosts see LV2 parameters on
    a linear scale, so these settings use only parameters without skew. */
using Settings = std::vector<std::pair<const char*, float>>;

void apply (juce::AudioProcessor& processor, const Settings& settings)
{
    const VeskAudioProcessor layout;
    for (const auto& [id, value] : settings)
    {
        auto* reference = layout.parameters.getParameter (id);
        ASSERT_NE (reference, nullptr) << id;
        auto* target = findParameter (processor, reference->getName (64));
        ASSERT_NE (target, nullptr) << id;
        target->setValueNotifyingHost (reference->convertTo0to1 (value));
    }
}

/** Lets parameter changes reach a hosted plug-in: VST3 and LV2 deliver them with the next processed
    block, and plug-in notifications travel through the message loop. */
void settle (juce::AudioProcessor& processor)
{
    juce::AudioBuffer<float> silence (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), hostBlock);
    silence.clear();
    juce::MidiBuffer midi;
    processor.processBlock (silence, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

/** Applies the settings, then prepares as a host does after a parameter change: prepare, one block,
    prepare again, so that both the in-process and the hosted processor start from a fresh prepare. */
void prepareWith (juce::AudioProcessor& processor, const Settings& settings)
{
    apply (processor, settings);
    processor.prepareToPlay (hostRate, hostBlock);
    settle (processor);
    processor.prepareToPlay (hostRate, hostBlock);
}

/** Runs `input` through the processor in host blocks and returns its output. The key bus, when the
    processor has it enabled, carries `key` (silence where it is shorter or not given). */
juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>* key = nullptr)
{
    const int outputs = processor.getTotalNumOutputChannels();
    const int trackInputs = processor.getMainBusNumInputChannels();
    const int keyChannels = processor.getTotalNumInputChannels() - trackInputs;
    juce::AudioBuffer<float> output (outputs, input.getNumSamples());
    juce::AudioBuffer<float> block (juce::jmax (processor.getTotalNumInputChannels(), outputs), hostBlock);
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += hostBlock)
    {
        const int n = juce::jmin (hostBlock, input.getNumSamples() - start);
        block.setSize (block.getNumChannels(), n, false, false, true);
        block.clear();
        for (int ch = 0; ch < trackInputs; ++ch)
            block.copyFrom (ch, 0, input, juce::jmin (ch, input.getNumChannels() - 1), start, n);
        for (int ch = 0; key != nullptr && ch < keyChannels && start < key->getNumSamples(); ++ch)
            block.copyFrom (trackInputs + ch, 0, *key, juce::jmin (ch, key->getNumChannels() - 1), start, juce::jmin (n, key->getNumSamples() - start));
        midi.clear();
        processor.processBlock (block, midi);
        for (int ch = 0; ch < outputs; ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }
    return output;
}

/** Index of the first sample where the two differ, or -1. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int& channel)
{
    for (channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return i;
    return -1;
}

juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out,
                                            const juce::AudioChannelSet& key = juce::AudioChannelSet::stereo())
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.inputBuses.add (key);
    layout.outputBuses.add (out);
    return layout;
}

class HostedPlugin : public testing::TestWithParam<Format>
{
protected:
    Host host { GetParam() };
};

TEST_P (HostedPlugin, ReportsNameAndAllParameters)
{
    auto plugin = host.load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Vesk");
    const auto own = ownParameters (*plugin);
    EXPECT_EQ (own.size(), allParameters.size());

    // Every parameter of the layout is visible to the host, once, under its display name.
    const VeskAudioProcessor reference;
    for (auto* parameter : reference.getParameters())
    {
        const auto name = parameter->getName (64);
        EXPECT_EQ (std::count_if (own.begin(), own.end(), [&name] (auto* p) { return p->getName (64) == name; }), 1) << name;
    }
}

TEST_P (HostedPlugin, LatencyFollowsLatencyMode)
{
    auto plugin = host.load();
    ASSERT_NE (plugin, nullptr);
    const std::map<int, int> latencyAt48k { { 0, 12000 }, { 1, 28800 }, { 2, 72000 } };
    for (const auto& [mode, samples] : latencyAt48k)
    {
        prepareWith (*plugin, { { ProcessorParameters::latencyMode.id, (float) mode } });
        settle (*plugin);
        EXPECT_EQ (plugin->getLatencySamples(), samples) << "latencyMode " << mode;
    }
}

TEST_P (HostedPlugin, AcceptsStereo)
{
    auto plugin = host.load();
    ASSERT_NE (plugin, nullptr);
    const auto stereo = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (stereo, stereo)));
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    // The key: a second input bus, which hosts may switch on and off.
    ASSERT_EQ (plugin->getBusCount (true), 2);
    EXPECT_EQ (plugin->getBus (true, 1)->getName(), "Key");
    ASSERT_TRUE (plugin->setBusesLayout (layoutOf (stereo, stereo, juce::AudioChannelSet::disabled())));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    ASSERT_TRUE (plugin->setBusesLayout (layoutOf (stereo, stereo, stereo)));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 4);
}

TEST_P (HostedPlugin, StateRoundTripsEveryParameter)
{
    auto original = host.load();
    ASSERT_NE (original, nullptr);
    const Settings changed { { TriggerParameters::threshold.id, -41.5f }, { SwellParameters::mix.id, 0.25f }, { SwellParameters::direction.id, 2.0f },
                             { ShapeParameters::templateChoice.id, 4.0f }, { ProcessorParameters::outputGain.id, -6.0f }, { ShapeParameters::enable.id, 0.0f },
                             { ProcessorParameters::latencyMode.id, 0.0f } };
    prepareWith (*original, changed);

    juce::MemoryBlock state;
    original->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = host.load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    restored->prepareToPlay (hostRate, hostBlock);
    settle (*restored);

    for (auto* parameter : ownParameters (*original))
    {
        auto* counterpart = findParameter (*restored, parameter->getName (64));
        ASSERT_NE (counterpart, nullptr);
        EXPECT_NEAR (counterpart->getValue(), parameter->getValue(), 1.0e-6f) << parameter->getName (64);
    }
    EXPECT_EQ (restored->getLatencySamples(), 12000);
}

struct LoopCase
{
    const char* name;
    Settings settings;
};

/** Settings that draw no random number (probability 1, mutation 0, the Reverb engine), so the
    hosted plug-in and the in-process reference produce the same samples. */
const LoopCase loopCases[] = {
    { "both modules off", { { SwellParameters::enable.id, 0.0f }, { ShapeParameters::enable.id, 0.0f }, { ProcessorParameters::latencyMode.id, 0.0f } } },
    { "defaults", {} },
    { "both directions, loud",
      { { SwellParameters::direction.id, 2.0f }, { SwellParameters::mix.id, 1.0f }, { TriggerParameters::threshold.id, -40.0f },
        { ShapeParameters::templateChoice.id, 1.0f }, { ProcessorParameters::outputGain.id, 6.0f }, { ProcessorParameters::latencyMode.id, 1.0f } } },
};

TEST_P (HostedPlugin, ProcessesDrumLoopLikeInProcessProcessor)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "hydrogen-drumkits is not installed";
    const auto loop = DrumLoop::rockPattern (hostRate, 4.0);

    for (const auto& loopCase : loopCases)
    {
        SCOPED_TRACE (loopCase.name);
        auto plugin = host.load();
        ASSERT_NE (plugin, nullptr);
        VeskAudioProcessor reference;
        prepareWith (*plugin, loopCase.settings);
        prepareWith (reference, loopCase.settings);

        const auto expected = render (reference, loop.audio);
        const auto hosted = render (*plugin, loop.audio);
        // Read once blocks have run: an LV2 host learns the latency from the port each block writes.
        EXPECT_EQ (plugin->getLatencySamples(), reference.getLatencySamples());
        ASSERT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.01f) << "the loop must come out of the reference";
        int channel = 0;
        const int index = firstDifference (hosted, expected, channel);
        EXPECT_EQ (index, -1) << "channel " << channel << ": hosted " << hosted.getSample (channel, juce::jmax (0, index))
                              << ", in-process " << expected.getSample (channel, juce::jmax (0, index));
    }
}

/** A steady 200 Hz tone at 0.5 (loud, but never a hit), or silence, with clicks of 0.9 at `clicks`. */
juce::AudioBuffer<float> signalOf (bool tone, const std::vector<int>& clicks, int length)
{
    juce::AudioBuffer<float> signal (2, length);
    for (int i = 0; i < length; ++i)
        signal.setSample (0, i, tone ? 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 200.0 * i / hostRate) : 0.0f);
    for (const int at : clicks)
        signal.setSample (0, at, 0.9f);
    signal.copyFrom (1, 0, signal, 0, 0, length);
    return signal;
}

// With "Key Input" the key's clicks are the hits, not the track's; the hosted plug-in renders what the
// processor in this process renders, hit for hit, and a key bus the host switched off gives none.
TEST_P (HostedPlugin, HitsComeFromTheKeyBusWhenTheHostEnablesIt)
{
    const int length = (int) hostRate * 2;
    const std::vector<int> keyClicks { 4000, 30000, 70000 };
    const auto toneWithClicks = signalOf (true, { 50000 }, length);
    const auto key = signalOf (false, keyClicks, length);
    const auto stereo = juce::AudioChannelSet::stereo();
    struct Case
    {
        const char* name;
        juce::AudioChannelSet keyBus;
        int hits;
    };
    const Case cases[] = { { "key enabled", stereo, (int) keyClicks.size() },
                           { "key in mono", juce::AudioChannelSet::mono(), (int) keyClicks.size() },
                           { "key switched off", juce::AudioChannelSet::disabled(), 0 } };
    const Settings fromKey { { TriggerParameters::source.id, (float) TriggerParameters::sourceKey }, { ProcessorParameters::latencyMode.id, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = host.load();
        ASSERT_NE (plugin, nullptr);
        VeskAudioProcessor reference;
        const auto layout = layoutOf (stereo, stereo, c.keyBus);
        if (! plugin->setBusesLayout (layout))
        {
            EXPECT_TRUE (GetParam() == Format::lv2 && c.keyBus == juce::AudioChannelSet::mono()) << "refused " << c.name;
            continue; // the LV2 description fixes the key at two ports
        }
        ASSERT_TRUE (reference.setBusesLayout (layout));
        prepareWith (*plugin, fromKey);
        prepareWith (reference, fromKey);
        const int hitsBefore = reference.telemetry().onsetCount.load();
        const auto expected = render (reference, toneWithClicks, &key);
        const auto hosted = render (*plugin, toneWithClicks, &key);
        EXPECT_EQ (reference.telemetry().onsetCount.load() - hitsBefore, c.hits);
        int channel = 0;
        EXPECT_EQ (firstDifference (hosted, expected, channel), -1) << "channel " << channel;
    }
}

// A length synced to a note value follows the tempo the host's play head gives: the hosted plug-in
// renders what the processor in this process renders at the same tempo, and another tempo sounds
// different.
TEST_P (HostedPlugin, SyncedLengthsFollowTheHostsTempo)
{
    const int length = (int) hostRate * 2;
    const auto clicks = signalOf (true, { 4000, 40000, 70000 }, length);
    const Settings synced { { ShapeParameters::sync.id, 6.0f }, { ShapeParameters::templateChoice.id, 3.0f }, { ProcessorParameters::latencyMode.id, 0.0f } };
    std::vector<juce::AudioBuffer<float>> hostedAt;
    for (const double bpm : { 174.0, 60.0 })
    {
        SCOPED_TRACE (testing::Message() << bpm << " BPM");
        TempoPlayHead tempo (bpm);
        auto plugin = host.load();
        ASSERT_NE (plugin, nullptr);
        VeskAudioProcessor reference;
        plugin->setPlayHead (&tempo);
        reference.setPlayHead (&tempo);
        prepareWith (*plugin, synced);
        prepareWith (reference, synced);
        const auto expected = render (reference, clicks);
        hostedAt.push_back (render (*plugin, clicks));
        EXPECT_EQ (reference.telemetry().tempoBpm.load(), bpm);
        EXPECT_EQ (reference.telemetry().shapeOnsetCount.load(), 3);
        int channel = 0;
        EXPECT_EQ (firstDifference (hostedAt.back(), expected, channel), -1) << "channel " << channel;
        plugin->setPlayHead (nullptr);
    }
    int channel = 0;
    EXPECT_NE (firstDifference (hostedAt[0], hostedAt[1], channel), -1) << "the tempo changed nothing";
}

INSTANTIATE_TEST_SUITE_P (Bundles, HostedPlugin, testing::Values (Format::vst3, Format::lv2), formatName);

// The LV2 bundle declares stereo ports only, so mono is checked on the VST3 bundle.
TEST (HostedVst3, ProcessesMonoLikeInProcessProcessor)
{
    Host host (Format::vst3);
    auto plugin = host.load();
    ASSERT_NE (plugin, nullptr);
    const auto mono = juce::AudioChannelSet::mono();
    const auto monoLayout = layoutOf (mono, mono);
    ASSERT_TRUE (plugin->checkBusesLayoutSupported (monoLayout));
    ASSERT_TRUE (plugin->setBusesLayout (monoLayout));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (juce::AudioChannelSet::stereo(), mono)));

    VeskAudioProcessor reference;
    ASSERT_TRUE (reference.setBusesLayout (monoLayout));

    juce::AudioBuffer<float> input (1, (int) hostRate * 2);
    juce::Random noise (7);
    for (int i = 0; i < input.getNumSamples(); ++i)
        input.setSample (0, i, i % 24000 < 2400 ? noise.nextFloat() * 2.0f - 1.0f : 0.0f);

    const Settings lowLatency { { ProcessorParameters::latencyMode.id, 0.0f } };
    prepareWith (*plugin, lowLatency);
    prepareWith (reference, lowLatency);
    const auto expected = render (reference, input);
    const auto hosted = render (*plugin, input);
    ASSERT_EQ (hosted.getNumChannels(), 1);
    int channel = 0;
    EXPECT_EQ (firstDifference (hosted, expected, channel), -1);
}
} // namespace
