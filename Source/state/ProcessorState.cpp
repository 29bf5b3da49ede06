// The processor's persisted state and factory presets.
#include "PluginProcessor.h"
#include "state/FactoryPresets.h"
#include "state/StateXml.h"
#include "state/VeskStateKeys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

namespace
{
// The element and attribute names JUCE's parameter tree gives each parameter's entry.
const juce::Identifier entryType ("PARAM"), idKey ("id"), valueKey ("value");

/** The parameter tree to hand to the parameter state. JUCE's replaceState resets a parameter that has
    no entry in the new tree to its default; a state that leaves a parameter out (or holds a value that
    cannot be read) keeps its current value instead, so such parameters get an entry holding that value. */
juce::ValueTree restorableParameterTree (const juce::ValueTree& restored, juce::AudioProcessorValueTreeState& parameters)
{
    auto tree = restored.createCopy();

    // An entry whose value reads as NaN (a damaged or hand-edited state) is dropped: NaN passes a
    // parameter's range limits unchanged and would reach the audio and the next save. Like other
    // malformed data it is skipped, so that parameter keeps its current value.
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (const auto child = tree.getChild (i); child.hasProperty (valueKey) && std::isnan ((double) child.getProperty (valueKey)))
            tree.removeChild (i, nullptr);
    for (auto* parameter : parameters.processor.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID;
        if (! tree.getChildWithProperty (idKey, id).isValid())
        {
            const float current = parameters.getRawParameterValue (id)->load();
            tree.appendChild (juce::ValueTree (entryType, { { idKey, id }, { valueKey, current } }), nullptr);
        }
    }
    return tree;
}

/** The parameter tree to save. A parameter that holds NaN (a host set it; JUCE's parameters keep it)
    is saved as its default, the value the audio reads in its place. */
juce::ValueTree savableParameterTree (juce::ValueTree tree, const juce::AudioProcessorValueTreeState& parameters)
{
    for (auto entry : tree)
        if (entry.hasProperty (valueKey) && ! std::isfinite ((double) entry.getProperty (valueKey)))
            if (const auto* parameter = parameters.getParameter (entry.getProperty (idKey).toString()))
                entry.setProperty (valueKey, parameterDefault (*parameter), nullptr);
    return tree;
}

/** One parameter a factory preset sets, with its value in the parameter's own units. */
struct PresetWrite
{
    ParameterDeclaration parameter;
    float value;
};

template <typename Definition>
PresetWrite neutral (const Definition& definition)
{
    if constexpr (std::is_same_v<Definition, ChoiceSpec>)
        return { definition, static_cast<float> (definition.defaultIndex) };
    else
        return { definition, static_cast<float> (definition.defaultValue) };
}

/** Every parameter a preset sets, in the order the host sees the changes. "probability", "mutation",
    "bypass" and "latencyMode" are left alone; the band edges and the swell's engine, colour, direction,
    pitch and harmony are reset to their defaults. */
std::array<PresetWrite, 27> presetWrites (const VeskFactoryPreset& preset)
{
    namespace Trigger = TriggerParameters;
    namespace Swell = SwellParameters;
    namespace Shape = ShapeParameters;
    const auto flag = [] (bool on) { return on ? 1.0f : 0.0f; };

    return { { { Trigger::threshold, preset.threshold },
               { Trigger::sensitivity, preset.sensitivity },
               { Trigger::minInterval, preset.minInterval },
               { Trigger::loHz, preset.loHz },
               { Trigger::hiHz, preset.hiHz },
               { Trigger::dynamics, preset.dynamics },
               neutral (Swell::loHz),
               neutral (Swell::hiHz),
               neutral (Shape::loHz),
               neutral (Shape::hiHz),
               neutral (Trigger::knee),
               neutral (Swell::mode),
               neutral (Swell::colour),
               neutral (Swell::harmony),
               neutral (Swell::direction),
               neutral (Swell::pitch),
               { Swell::enable, flag (preset.rsEnable) },
               { Swell::templateChoice, static_cast<float> (preset.rsPreset) },
               { Swell::length, preset.rsLength },
               { Swell::reverb, preset.rsReverb },
               { Swell::mix, preset.rsMix },
               { Shape::enable, flag (preset.vsEnable) },
               { Shape::templateChoice, static_cast<float> (preset.vsPreset) },
               { Shape::length, preset.vsLength },
               { Shape::intensity, preset.vsIntensity },
               { Shape::mix, preset.vsMix },
               { ProcessorParameters::outputGain, preset.outputGain } } };
}

/** Sets one parameter the way a host gesture does, so hosts record it and attached controls follow. */
void writeAsGesture (juce::AudioProcessorValueTreeState& tree, const PresetWrite& write)
{
    auto* parameter = tree.getParameter (write.parameter.id());
    jassert (parameter != nullptr); // the tree was built from the same declarations
    const float normalised = write.parameter.kind == ParameterDeclaration::Kind::boolean ? write.value : parameter->convertTo0to1 (write.value);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}
} // namespace

void VeskAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree root (VeskStateKeys::kRoot);
    root.appendChild (savableParameterTree (parameters.copyState(), parameters), nullptr);

    juce::ValueTree curves (VeskStateKeys::kCustomCurves);
    const auto lists = curveState.copyBoth();
    curves.setProperty (VeskStateKeys::kRsPoints, VeskStateKeys::pointsToString (lists.swell), nullptr);
    curves.setProperty (VeskStateKeys::kVsPoints, VeskStateKeys::pointsToString (lists.shape), nullptr);
    root.appendChild (curves, nullptr);

    if (auto xml = root.createXml())
        copyXmlToBinary (*xml, destData);
}

void VeskAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoringThread = juce::Thread::getCurrentThreadId();
    const juce::ScopeGuard restored { [this] { restoringThread = nullptr; } };
    const auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const auto root = juce::ValueTree::fromXml (*xml);
    if (! root.isValid())
        return;

    // A block holding only the parameter tree: the curves and their version stay as they are.
    if (root.hasType (VeskStateKeys::kApvts))
    {
        parameters.replaceState (restorableParameterTree (root, parameters));
        return;
    }

    if (! root.hasType (VeskStateKeys::kRoot))
        return;

    bool curvesRestored = false;
    CurvePoints swell, shape;
    for (const auto& child : root)
    {
        if (child.hasType (VeskStateKeys::kApvts))
        {
            parameters.replaceState (restorableParameterTree (child, parameters));
        }
        else if (child.hasType (VeskStateKeys::kCustomCurves))
        {
            swell = VeskStateKeys::pointsFromString (child.getProperty (VeskStateKeys::kRsPoints).toString());
            shape = VeskStateKeys::pointsFromString (child.getProperty (VeskStateKeys::kVsPoints).toString());
            curvesRestored = true;
        }
    }

    // Only after every child: the curves are tagged with the template choices the state restored.
    if (curvesRestored)
        restoreCurves (std::move (swell), std::move (shape));
    else
        curveState.markRestored();
}

void VeskAudioProcessor::applyFactoryPreset (int index)
{
    const auto& presets = getVeskFactoryPresets();
    if (static_cast<size_t> (index) >= presets.size())
        return;

    const auto& preset = presets[static_cast<size_t> (index)];
    for (const auto& write : presetWrites (preset))
        writeAsGesture (parameters, write);

    restoreCurves (preset.rsPoints, preset.vsPoints);
}

void VeskAudioProcessor::restoreCurves (CurvePoints swell, CurvePoints shape)
{
    curveState.restore (std::move (swell), std::move (shape), values.index<SwellParameters::templateChoice>(),
                        values.index<ShapeParameters::templateChoice>());
}
