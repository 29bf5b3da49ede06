// vesk-render sets a session up from a state, a preset and the command line's settings without the
// plug-in; what it then plays must be what the plug-in set up the same way plays, to the sample.
#include "dsp/VeskEngine.h"
#include "support/BlockRender.h"
#include "support/DrumLoop.h"
#include "support/ProcessorHarness.h"
#include "tools/RenderTestSupport.h"
#include "vesk-render/SessionSetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
// The sample rate, block size and seed are shared by the plug-in harness and play, so both paths
// render under identical conditions.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr juce::int64 seed = 1234;

// Options with only these settings; every other field keeps its default.
RenderOptions withSettings (std::vector<RenderOptions::Setting> settings)
{
    RenderOptions options;
    options.settings = std::move (settings);
    return options;
}

// The result of findExactly is dereferenced without a check, so callers pass only IDs that exist.
float sessionValue (const RenderSession& session, const char* id) { return session.parameters.value (*ParameterStore::findExactly (id)); }

const CurvePoints drawnSwell { { 0.0f, 0.0f }, { 0.3f, 0.8f }, { 0.6f, 0.1f }, { 1.0f, 1.0f } };
const CurvePoints drawnShape { { 0.0f, 0.5f }, { 0.2f, 0.05f }, { 1.0f, 0.7f } };

/** A saved state with drawn curves on templates other than the first, every parameter moved, as the
    stand-alone writes it. */
juce::MemoryBlock stateWithDrawnCurves()
{
    // Each value set here differs from its default, so a setup step that skipped the state would
    // show up in the comparisons.
    ProcessorHarness saved;
    saved.set ("rsPreset", 2.0f);
    saved.set ("vsPreset", 1.0f);
    saved.set ("threshold", -40.0f);
    saved.set ("rsMix", 0.8f);
    saved.set ("rsDirection", 2.0f);
    saved.set ("rsMode", 1.0f);
    saved.set ("rsHarmony", 5.0f);
    saved.set ("vsLength", 333.0f);
    saved.set ("latencyMode", 1.0f);
    // The curves are replaced after the template choices are set, so the saved state holds these
    // drawn points.
    saved.processor.curves().replace (CurveKind::swell, drawnSwell);
    saved.processor.curves().replace (CurveKind::shape, drawnShape);
    juce::MemoryBlock block;
    saved.processor.getStateInformation (block);
    return block;
}

// Compares floats by their bit pattern, so values differing only in the last bit, or +0 and -0,
// count as different.
std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

/** The session played as vesk-render plays it, in blocks, from a fresh engine. */
ChannelSignal play (RenderSession& session, const ChannelSignal& input)
{
    const int channels = (int) input.size();
    // A fresh engine on each call keeps one case's engine state out of the next.
    const auto engine = std::make_unique<VeskEngine>();
    engine->prepare (rate, channels);
    // The lookahead follows the session's latencyMode, which is how the plug-in's latency is
    // expected to be set, so both render with the same delay.
    engine->setLatency (VeskEngine::lookaheadFor (session.parameters.snapshot().index<ProcessorParameters::latencyMode>(), rate));
    engine->setSeed (seed);
    // Renders in blocks of 512 with no MIDI input, each block passed through the session to the
    // engine.
    return renderInBlocks (input, channels, blockSize, {},
                           [&] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { session.play (*engine, buffer, midi); });
}
} // namespace

TEST (SessionSetup, SettingsApplyInCommandLineOrder)
{
    RenderSession session;
    // latencyMode is set twice, by index and then by choice text, and the second value must win.
    // The lower-case "rsharmony" must find rsHarmony, and the choice "fifth" must select index 3.
    const auto error = SessionSetup::configure (session, withSettings ({ { "latencyMode", "0" },
                                                                         { "rsMix", "0.25" },
                                                                         { "latencyMode", "Medium (600 ms)" },
                                                                         { "rsharmony", "fifth" } }));
    EXPECT_EQ (error, "");
    EXPECT_EQ (sessionValue (session, "latencyMode"), 1.0f);
    EXPECT_NEAR (sessionValue (session, "rsMix"), 0.25f, 1e-6f);
    EXPECT_EQ (sessionValue (session, "rsHarmony"), 3.0f);
}

TEST (SessionSetup, RefusalsNameTheCulprit)
{
    struct Case
    {
        RenderOptions options;
        const char* expectedError;
    };
    // "Snare Blossom" names no preset, and "8" is one past the numbered presets 0 to 7 used below.
    RenderOptions unknownPreset;
    unknownPreset.preset = "Snare Blossom";
    RenderOptions presetPastTheList;
    presetPastTheList.preset = "8";
    RenderOptions missingState;
    missingState.stateFile = juce::File ("/nonexistent/folder/saved.vstate");

    const Case cases[] = {
        { unknownPreset, "unknown preset \"Snare Blossom\"; the presets are:\n 0  Init" },
        { presetPastTheList, "unknown preset \"8\"" },
        { missingState, "state file /nonexistent/folder/saved.vstate: no such file" },
        { withSettings ({ { "rsMixx", "0.5" } }), "unknown parameter \"rsMixx\" (--list-params shows them all)" },
        { withSettings ({ { "rsLength", "2000" } }), "rsLength: 2000 is out of range (the range is 100 .. 1400)" },
        { withSettings ({ { "rsDirection", "Sideways" } }), "rsDirection: \"Sideways\" is not a choice" },
    };
    for (const auto& c : cases)
    {
        RenderSession session;
        const auto error = SessionSetup::configure (session, c.options);
        // startsWith lets the unknown-preset case check only the head of the preset list that
        // follows the message.
        EXPECT_TRUE (error.startsWith (c.expectedError)) << "got: " << error;
    }
}

TEST (SessionSetup, StateComesFirstAndSettingsOverrideIt)
{
    RenderTestSupport::ScratchFolder scratch;
    // The state sets rsMix to 0.8; the setting of 0.25 must override it, while threshold and
    // rsDirection keep the state's values.
    auto options = withSettings ({ { "rsMix", "0.25" } });
    options.stateFile = scratch.file ("saved.vstate");
    const auto state = stateWithDrawnCurves();
    ASSERT_TRUE (options.stateFile.replaceWithData (state.getData(), state.getSize()));

    RenderSession session;
    ASSERT_EQ (SessionSetup::configure (session, options), "");
    EXPECT_NEAR (sessionValue (session, "threshold"), -40.0f, 1e-4f);
    EXPECT_EQ (sessionValue (session, "rsDirection"), 2.0f);
    EXPECT_NEAR (sessionValue (session, "rsMix"), 0.25f, 1e-6f);
}

// Every value to the bit and every sample the same as the plug-in's, set up the way a host would set
// it up: a state with drawn curves, a template picked after it (the state's curves then give way to
// the template's formula), each factory preset, a preset then settings, a switch set off.
TEST (SessionSetup, ASessionPlaysAsThePluginSetUpTheSameWay)
{
    ASSERT_TRUE (DrumLoop::isAvailable());
    RenderTestSupport::ScratchFolder scratch;
    const auto stateFile = scratch.file ("drawn.vstate");
    const auto state = stateWithDrawnCurves();
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    struct Case
    {
        const char* name;
        std::function<void (ProcessorHarness&)> setUpPlugin;
        RenderOptions options;
    };
    // restoreState holds state by reference, and templateAfter holds restoreState by reference;
    // both live until the loop below ends.
    const auto restoreState = [&state] (ProcessorHarness& harness) { harness.processor.setStateInformation (state.getData(), (int) state.getSize()); };
    std::vector<Case> cases;
    {
        Case drawn { "a state with drawn curves", restoreState, {} };
        drawn.options.stateFile = stateFile;
        cases.push_back (drawn);

        // The plug-in picks templates 3 and 4 by index, and the command line names them as "Spear"
        // and "Sine"; they must be the same choices for the values to match bit for bit.
        Case templateAfter { "a state, then other templates",
                             [&restoreState] (ProcessorHarness& harness)
                             {
                                 restoreState (harness);
                                 harness.set ("rsPreset", 3.0f);
                                 harness.set ("vsPreset", 4.0f);
                             },
                             withSettings ({ { "rsPreset", "Spear" }, { "vsPreset", "Sine" } }) };
        templateAfter.options.stateFile = stateFile;
        cases.push_back (templateAfter);
    }
    // Each factory preset 0 to 7 is applied directly in the plug-in and given by its number as
    // text to the session.
    for (int preset = 0; preset < 8; ++preset)
    {
        Case factory { "a factory preset", [preset] (ProcessorHarness& harness) { harness.processor.applyFactoryPreset (preset); }, {} };
        factory.options.preset = juce::String (preset);
        cases.push_back (factory);
    }
    {
        // The plug-in applies preset 4 by index while the session names it "Drum Bus Movement";
        // settings are given as text, with "off" for the switch and "Low" for latencyMode 0.
        Case presetThenSettings { "a preset, then settings",
                                  [] (ProcessorHarness& harness)
                                  {
                                      harness.processor.applyFactoryPreset (4);
                                      harness.set ("rsMix", 0.6f);
                                      harness.set ("rsPitch", -7.3f);
                                      harness.set ("minInterval", 33.33f);
                                      harness.set ("vsEnable", 0.0f);
                                      harness.set ("latencyMode", 0.0f);
                                  },
                                  withSettings ({ { "rsMix", "0.6" }, { "rsPitch", "-7.3" }, { "minInterval", "33.33" }, { "vsEnable", "off" },
                                                  { "latencyMode", "Low" } }) };
        presetThenSettings.options.preset = "Drum Bus Movement";
        cases.push_back (presetThenSettings);
    }

    const auto input = DrumLoop::rockPattern (rate, 4.0).channels();
    for (const auto& c : cases)
    {
        // Labels every failure in this iteration with the case name and its preset text.
        SCOPED_TRACE (c.name + (" " + c.options.preset.toStdString()));
        ProcessorHarness harness (rate, 2, blockSize);
        c.setUpPlugin (harness);
        RenderSession session;
        ASSERT_EQ (SessionSetup::configure (session, c.options), "");

        // Every declared parameter must match the plug-in's value bit for bit before any audio is
        // compared.
        for (const auto& declaration : allParameters)
            EXPECT_EQ (bitsOf (sessionValue (session, declaration.id())), bitsOf (harness.get (declaration.id()))) << declaration.id();

        // The plug-in gets the same seed that play gives the engine, and gets it before prepare.
        harness.processor.setRandomSeed (seed);
        harness.prepare();
        const auto fromPlugin = harness.render (input);
        const auto fromSession = play (session, input);
        ASSERT_EQ (fromSession.size(), fromPlugin.size());
        // Each channel must be equal sample for sample, with no tolerance.
        for (size_t ch = 0; ch < fromPlugin.size(); ++ch)
            EXPECT_TRUE (fromSession[ch] == fromPlugin[ch]) << "channel " << ch;
    }
}
