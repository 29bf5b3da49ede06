/*
 * Checks how ProcessorSetup::configure applies RenderOptions to a VeskAudioProcessor. A saved
 * state file is loaded first, and then each setting is applied in command-line order, with later
 * ones overriding earlier ones. Refusals come back as an error string that names the preset, file,
 * parameter or value at fault. Drawn curves in a state reach the modules after one processed
 * block, unless a template setting given after the state replaces them.
 */
#include "support/HeardHit.h"
#include "support/ProcessorHarness.h"
#include "tools/RenderTestSupport.h"
#include "vesk-render/ProcessorSetup.h"

#include <gtest/gtest.h>

namespace
{
RenderOptions withSettings (std::vector<RenderOptions::Setting> settings)
{
    RenderOptions options;
    options.settings = std::move (settings);
    return options;
}

// Running one block of silence lets the modules take in their curves; a curve check made before
// any block would see nothing yet.
void processOneBlock (ProcessorHarness& harness)
{
    harness.prepare();
    harness.renderMono (std::vector<float> (256, 0.0f));
}

// Drawn shapes that differ from any formula, so HeardHit can tell which one a module used.
const CurvePoints drawnSwell { { 0.0f, 0.0f }, { 0.3f, 0.8f }, { 0.6f, 0.1f }, { 1.0f, 1.0f } };
const CurvePoints drawnShape { { 0.0f, 0.5f }, { 0.2f, 0.05f }, { 1.0f, 0.7f } };

/** A saved state with drawn curves on non-default templates, as the stand-alone writes it. */
void saveStateWithDrawnCurves (const juce::File& file)
{
    ProcessorHarness saved;
    // Templates 2 and 1, which the later expectations name when they look for these drawn curves.
    saved.set ("rsPreset", 2.0f);
    saved.set ("vsPreset", 1.0f);
    saved.processor.curves().replace (CurveKind::swell, drawnSwell);
    saved.processor.curves().replace (CurveKind::shape, drawnShape);
    juce::MemoryBlock block;
    saved.processor.getStateInformation (block);
    // An ASSERT in a void helper only leaves the helper, so the caller carries on even when the
    // write failed.
    ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
}
} // namespace

TEST (ProcessorSetup, SettingsApplyInCommandLineOrder)
{
    ProcessorHarness harness;
    // latencyMode is set twice and the later value (index 1) wins. "rsharmony" shows that ids are
    // matched without regard to case, and "fifth" maps to index 3.
    const auto error = ProcessorSetup::configure (harness.processor, withSettings ({ { "latencyMode", "0" },
                                                                                     { "rsMix", "0.25" },
                                                                                     { "latencyMode", "Medium (600 ms)" },
                                                                                     { "rsharmony", "fifth" } }));
    EXPECT_EQ (error, "");
    EXPECT_EQ (harness.get ("latencyMode"), 1.0f);
    EXPECT_NEAR (harness.get ("rsMix"), 0.25f, 1e-6f);
    EXPECT_EQ (harness.get ("rsHarmony"), 3.0f);

    harness.prepare();
    // 600 ms at 48 kHz is 0.6 × 48000 = 28800 samples.
    EXPECT_EQ (harness.processor.getLatencySamples(), 28800); // 600 ms at 48 kHz
}

TEST (ProcessorSetup, RefusalsNameTheCulprit)
{
    struct Case
    {
        RenderOptions options;
        const char* expectedError;
    };
    RenderOptions unknownPreset;
    unknownPreset.preset = "Snare Blossom";
    RenderOptions presetPastTheList;
    presetPastTheList.preset = "8";
    RenderOptions missingState;
    missingState.stateFile = juce::File ("/nonexistent/folder/saved.vstate");

    // Each error is matched by its start, so the preset listing and other text that follows it is
    // not pinned down.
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
        // A fresh processor for each case, so no earlier refusal leaves values behind.
        VeskAudioProcessor processor;
        const auto error = ProcessorSetup::configure (processor, c.options);
        EXPECT_TRUE (error.startsWith (c.expectedError)) << "got: " << error;
    }
}

TEST (ProcessorSetup, StateComesFirstAndSettingsOverrideIt)
{
    RenderTestSupport::ScratchFolder scratch;
    const auto stateFile = scratch.file ("saved.vstate");
    {
        // The scope ends the saving harness before another harness reads the file.
        ProcessorHarness saved;
        saved.set ("threshold", -40.0f);
        saved.set ("rsMix", 0.25f);
        saved.set ("rsDirection", 2.0f);
        juce::MemoryBlock block;
        saved.processor.getStateInformation (block);
        ASSERT_TRUE (stateFile.replaceWithData (block.getData(), block.getSize()));
    }

    ProcessorHarness harness;
    auto options = withSettings ({ { "rsMix", "0.8" } });
    options.stateFile = stateFile;
    // threshold and rsDirection keep the state's values, while rsMix takes the setting's 0.8 over
    // the state's 0.25.
    ASSERT_EQ (ProcessorSetup::configure (harness.processor, options), "");
    EXPECT_NEAR (harness.get ("threshold"), -40.0f, 1e-4f);
    EXPECT_EQ (harness.get ("rsDirection"), 2.0f);
    EXPECT_NEAR (harness.get ("rsMix"), 0.8f, 1e-6f);
}

TEST (ProcessorSetup, AStatesDrawnCurvesReachTheModules)
{
    RenderTestSupport::ScratchFolder scratch;
    RenderOptions options;
    options.stateFile = scratch.file ("drawn.vstate");
    saveStateWithDrawnCurves (options.stateFile);

    ProcessorHarness harness;
    ASSERT_EQ (ProcessorSetup::configure (harness.processor, options), "");
    processOneBlock (harness);
    // The drawn curves saved on swell template 2 and shape template 1 are expected, paired with
    // those templates' formulas as the other thing a module could have used.
    const HeardHit::Expected drawnCurves (HeardHit::drawn (CurveKind::swell, 2, drawnSwell), HeardHit::drawn (CurveKind::shape, 1, drawnShape),
                                          HeardHit::formula (CurveKind::swell, 2), HeardHit::formula (CurveKind::shape, 1));
    EXPECT_TRUE (drawnCurves.heardIn (HeardHit::listen (harness.processor)));
}

// Needs the merged engines: the per-block template check lives in the modules.
TEST (ProcessorSetup, ATemplateSetAfterTheStateReplacesItsCurve)
{
    RenderTestSupport::ScratchFolder scratch;
    // Templates named after the state is loaded; the expectations below place "Spear" at swell
    // index 3 and "Sine" at shape index 4.
    auto options = withSettings ({ { "rsPreset", "Spear" }, { "vsPreset", "Sine" } });
    options.stateFile = scratch.file ("drawn.vstate");
    saveStateWithDrawnCurves (options.stateFile);

    ProcessorHarness harness;
    ASSERT_EQ (ProcessorSetup::configure (harness.processor, options), "");
    processOneBlock (harness);
    // Here the two templates' formulas are expected rather than the state's drawn curves.
    const HeardHit::Expected templateFormulas (HeardHit::formula (CurveKind::swell, 3), HeardHit::formula (CurveKind::shape, 4),
                                               HeardHit::drawn (CurveKind::swell, 3, drawnSwell), HeardHit::drawn (CurveKind::shape, 4, drawnShape));
    EXPECT_TRUE (templateFormulas.heardIn (HeardHit::listen (harness.processor)));
}
