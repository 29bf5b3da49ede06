#include "params/ProcessorState.h"

#include "state/FactoryPresetWrites.h"
#include "state/StateCodec.h"
#include "state/VeskStateKeys.h"

namespace ProcessorState
{
namespace
{
using namespace VeskStateKeys;

/** The parameter tree to hand to the parameter state. JUCE's replaceState resets a parameter that has
    no entry in the new tree to its default; a state that leaves a parameter out (or held a value that
    could not be read) keeps its current value instead, so such parameters get an entry holding that value. */
juce::ValueTree withCurrentValuesForMissing (const juce::ValueTree& restored, juce::AudioProcessorValueTreeState& parameters)
{
    auto tree = restored.createCopy();
    for (const auto& declaration : allParameters)
    {
        if (! tree.getChildWithProperty (kParameterId, declaration.id()).isValid())
        {
            const float current = parameters.getRawParameterValue (declaration.id())->load();
            tree.appendChild (juce::ValueTree (kParameterEntry, { { kParameterId, declaration.id() }, { kParameterValue, current } }), nullptr);
        }
    }
    return tree;
}

/** Replaces both curves with ones just restored or applied, tagged with the template choices now in force. */
void restoreCurves (CurveState& curves, const ParameterValues& values, CurvePoints swell, CurvePoints shape)
{
    curves.restore (std::move (swell), std::move (shape), values.index<SwellParameters::templateChoice>(),
                    values.index<ShapeParameters::templateChoice>());
}

/** Sets one parameter the way a host gesture does, so hosts record it and attached controls follow. */
void writeAsGesture (juce::AudioProcessorValueTreeState& parameters, const FactoryPresetWrites::Write& write)
{
    auto* parameter = parameters.getParameter (write.parameter.id());
    jassert (parameter != nullptr); // the tree was built from the same declarations
    const float normalised = write.parameter.kind == ParameterDeclaration::Kind::boolean ? write.value : parameter->convertTo0to1 (write.value);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}
} // namespace

juce::MemoryBlock save (juce::AudioProcessorValueTreeState& parameters, const CurveState& curves)
{
    return StateCodec::encode (parameters.copyState(), curves.copyBoth());
}

void restore (juce::AudioProcessorValueTreeState& parameters, const ParameterValues& values, CurveState& curves, const void* data, int sizeInBytes)
{
    auto state = StateCodec::decode (data, sizeInBytes);
    for (const auto& tree : state.parameterTrees)
        parameters.replaceState (withCurrentValuesForMissing (tree, parameters));

    // A bare parameter tree holds no curves: the curves and their version stay as they are.
    if (state.holds != StateCodec::DecodedState::Holds::wholeState)
        return;

    // Only after every parameter tree: the curves are tagged with the template choices the state restored.
    if (state.curves)
        restoreCurves (curves, values, std::move (state.curves->swell), std::move (state.curves->shape));
    else
        curves.markRestored();
}

void applyFactoryPreset (juce::AudioProcessorValueTreeState& parameters, const ParameterValues& values, CurveState& curves, int index)
{
    const auto& presets = getVeskFactoryPresets();
    if (static_cast<size_t> (index) >= presets.size())
        return;

    const auto& preset = presets[static_cast<size_t> (index)];
    for (const auto& write : FactoryPresetWrites::writesOf (preset))
        writeAsGesture (parameters, write);

    restoreCurves (curves, values, preset.rsPoints, preset.vsPoints);
}
} // namespace ProcessorState
