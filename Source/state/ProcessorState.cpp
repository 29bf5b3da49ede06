// The processor's persisted state and factory presets.
#include "PluginProcessor.h"
#include "params/ParameterIDs.h"
#include "state/FactoryPresets.h"
#include "state/StateXml.h"
#include "state/VeskStateKeys.h"

#include <algorithm>
#include <array>
#include <cmath>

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
                entry.setProperty (valueKey, ParameterRead::defaultValue (*parameter), nullptr);
    return tree;
}

/** The list as the curve editor will show it: sorted by x, equal x keeping their saved order. */
CurvePoints sortedByX (CurvePoints points)
{
    std::stable_sort (points.begin(), points.end(), [] (const auto& a, const auto& b) { return a.x < b.x; });
    return points;
}

enum class ParameterClass
{
    floating,
    boolean,
    choice
};

/** One parameter a factory preset sets, with its value in the parameter's own units. */
struct PresetWrite
{
    const char* id;
    ParameterClass expectedClass;
    float value;
};

/** Every parameter a preset sets, in the order the host sees the changes. "probability", "mutation",
    "bypass" and "latencyMode" are left alone; the band edges and the swell's engine, colour, direction,
    pitch and harmony are reset to their neutral values. */
std::array<PresetWrite, 27> presetWrites (const VeskFactoryPreset& preset)
{
    using namespace ParameterIDs;
    constexpr auto floating = ParameterClass::floating;
    constexpr auto boolean = ParameterClass::boolean;
    constexpr auto choice = ParameterClass::choice;
    const auto flag = [] (bool on) { return on ? 1.0f : 0.0f; };

    return { { { threshold, floating, preset.threshold },
               { sensitivity, floating, preset.sensitivity },
               { minInterval, floating, preset.minInterval },
               { loHz, floating, preset.loHz },
               { hiHz, floating, preset.hiHz },
               { dynamics, floating, preset.dynamics },
               { rsLoHz, floating, 20.0f },
               { rsHiHz, floating, 20000.0f },
               { vsLoHz, floating, 20.0f },
               { vsHiHz, floating, 20000.0f },
               { knee, floating, 0.0f },
               { rsMode, choice, 0.0f },
               { rsColor, floating, 0.0f },
               { rsHarmony, choice, 0.0f },
               { rsDirection, choice, 0.0f },
               { rsPitch, floating, 0.0f },
               { rsEnable, boolean, flag (preset.rsEnable) },
               { rsPreset, choice, static_cast<float> (preset.rsPreset) },
               { rsLength, floating, preset.rsLength },
               { rsReverb, floating, preset.rsReverb },
               { rsMix, floating, preset.rsMix },
               { vsEnable, boolean, flag (preset.vsEnable) },
               { vsPreset, choice, static_cast<float> (preset.vsPreset) },
               { vsLength, floating, preset.vsLength },
               { vsIntensity, floating, preset.vsIntensity },
               { vsMix, floating, preset.vsMix },
               { outputGain, floating, preset.outputGain } } };
}

bool hasExpectedClass (juce::RangedAudioParameter& parameter, ParameterClass expectedClass)
{
    switch (expectedClass)
    {
        case ParameterClass::floating: return dynamic_cast<juce::AudioParameterFloat*> (&parameter) != nullptr;
        case ParameterClass::boolean: return dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr;
        case ParameterClass::choice: return dynamic_cast<juce::AudioParameterChoice*> (&parameter) != nullptr;
    }
    return false;
}

/** Sets one parameter the way a host gesture does, so hosts record it and attached controls follow. */
void writeAsGesture (juce::AudioProcessorValueTreeState& tree, const PresetWrite& write)
{
    auto* parameter = tree.getParameter (write.id);
    if (parameter == nullptr || ! hasExpectedClass (*parameter, write.expectedClass))
        return;

    const float normalised = write.expectedClass == ParameterClass::boolean ? write.value : parameter->convertTo0to1 (write.value);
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
    {
        const std::lock_guard<std::mutex> lock (curvePointsLock);
        curves.setProperty (VeskStateKeys::kRsPoints, VeskStateKeys::pointsToString (swellCurvePoints), nullptr);
        curves.setProperty (VeskStateKeys::kVsPoints, VeskStateKeys::pointsToString (shapeCurvePoints), nullptr);
    }
    root.appendChild (curves, nullptr);

    if (auto xml = root.createXml())
        copyXmlToBinary (*xml, destData);
}

void VeskAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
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
    {
        replaceCurvePointLists (swell, shape);
        pushStoredCurves (swell, shape);
    }
    ++curvesVersion;
}

void VeskAudioProcessor::applyFactoryPreset (int index)
{
    const auto& presets = getVeskFactoryPresets();
    if (static_cast<size_t> (index) >= presets.size())
        return;

    const auto& preset = presets[static_cast<size_t> (index)];
    for (const auto& write : presetWrites (preset))
        writeAsGesture (parameters, write);

    replaceCurvePointLists (preset.rsPoints, preset.vsPoints);
    pushStoredCurves (preset.rsPoints, preset.vsPoints);
    ++curvesVersion;
}

CurvePoints VeskAudioProcessor::copyCurvePoints (CurveKind kind) const
{
    const std::lock_guard<std::mutex> lock (curvePointsLock);
    return kind == CurveKind::swell ? swellCurvePoints : shapeCurvePoints;
}

void VeskAudioProcessor::replaceCurvePoints (CurveKind kind, CurvePoints points)
{
    const std::lock_guard<std::mutex> lock (curvePointsLock);
    (kind == CurveKind::swell ? swellCurvePoints : shapeCurvePoints) = std::move (points);
}

void VeskAudioProcessor::replaceCurvePointLists (CurvePoints swell, CurvePoints shape)
{
    const std::lock_guard<std::mutex> lock (curvePointsLock);
    swellCurvePoints = std::move (swell);
    shapeCurvePoints = std::move (shape);
}

void VeskAudioProcessor::pushStoredCurves (const CurvePoints& swell, const CurvePoints& shape)
{
    const auto pushIfDrawable = [this] (CurveKind kind, const CurvePoints& points, const RawParameterValue& templateChoice)
    {
        if (points.size() >= 2)
            pushCurvePoints (kind, sortedByX (points), ParameterRead::choice (templateChoice, curveTemplateCount (kind) - 1));
    };
    pushIfDrawable (CurveKind::swell, swell, values.rsPreset);
    pushIfDrawable (CurveKind::shape, shape, values.vsPreset);
}
