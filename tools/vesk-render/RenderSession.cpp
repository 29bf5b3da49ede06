/*
 * Brings the parameter store and the drawn curves to where a saved state or a factory preset puts
 * them, and plays blocks through the engine with them. The curves are always restored after the
 * parameters, because they are tagged with the template choices read from the parameters at that
 * moment. Each block reads one snapshot of the parameters, which decides both whether the block is
 * bypassed and what the engine processes with.
 */
#include "vesk-render/RenderSession.h"

#include "dsp/VeskEngine.h"
#include "state/FactoryPresetWrites.h"
#include "state/StateCodec.h"
#include "state/VeskStateKeys.h"

void RenderSession::restoreState (const void* data, int sizeInBytes)
{
    using namespace VeskStateKeys;
    // Entries are applied one by one in the order the trees hold them, so when an ID appears twice
    // the later entry's value is the one kept.
    auto state = StateCodec::decode (data, sizeInBytes);
    // Each entry in order, as the plug-in's parameter state restores a tree: an entry without a value
    // restores the default, an unknown ID nothing.
    for (const auto& tree : state.parameterTrees)
        for (const auto& entry : tree)
            if (const auto position = ParameterStore::findExactly (entry.getProperty (kParameterId).toString()))
                parameters.restore (*position, entry.hasProperty (kParameterValue) ? (float) entry.getProperty (kParameterValue)
                                                                                    : ParameterStore::restoredDefault (*position));

    // The curves are replaced only for a whole state that carries them; a parameters-only block
    // leaves the current curves in force.
    if (state.holds == StateCodec::DecodedState::Holds::wholeState && state.curves)
        restoreCurves (std::move (state.curves->swell), std::move (state.curves->shape));
}

void RenderSession::applyFactoryPreset (int index)
{
    const auto& presets = getVeskFactoryPresets();
    // The index is compared as size_t, so a negative index becomes very large and is refused by
    // the same test.
    if (static_cast<size_t> (index) >= presets.size())
        return;

    const auto& preset = presets[static_cast<size_t> (index)];
    for (const auto& write : FactoryPresetWrites::writesOf (preset))
    {
        const auto position = *ParameterStore::findExactly (write.parameter.id());
        const bool isSwitch = write.parameter.kind == ParameterDeclaration::Kind::boolean;
        // A switch's value is stored as given; every other value is converted from the parameter's
        // own units to its normalised range first.
        parameters.setNormalised (position, isSwitch ? write.value : ParameterStore::normalise (position, write.value));
    }
    // Runs after every write so that the template choices it reads are the preset's own.
    restoreCurves (preset.rsPoints, preset.vsPoints);
}

void RenderSession::restoreCurves (CurvePoints swell, CurvePoints shape)
{
    // The template choices come from the current parameter values, so this must run after the
    // parameters it depends on have been written.
    const auto values = parameters.snapshot();
    curveState.restore (std::move (swell), std::move (shape), values.index<SwellParameters::templateChoice>(), values.index<ShapeParameters::templateChoice>());
}

void RenderSession::play (VeskEngine& engine, juce::AudioBuffer<float>& audio, const juce::MidiBuffer& midi,
                          const juce::AudioBuffer<float>* key, double hostBpm) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    const VeskEngine::Block block { audio, midi, key, hostBpm };
    // One snapshot serves the whole block, so a parameter change cannot split a block between two
    // values.
    const auto values = parameters.snapshot();
    if (values.isOn<ProcessorParameters::bypass>())
    {
        engine.processBypassed (block);
        return;
    }
    // New curve tables are handed over only on processed blocks; bypassed blocks return before
    // this.
    curveState.handNewestTablesTo (engine);
    engine.process (block, values);
}
