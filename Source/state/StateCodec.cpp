#include "state/StateCodec.h"

#include "state/ParameterStore.h"
#include "state/StateXml.h"
#include "state/VeskStateKeys.h"

#include <cmath>
#include <iterator>

namespace StateCodec
{
namespace
{
using namespace VeskStateKeys;

/** The parameter tree to write: a parameter that holds NaN or an infinity (a host set it; JUCE's
    parameters keep it) is written as the default the audio reads in its place. */
juce::ValueTree savableParameterTree (const juce::ValueTree& parameters)
{
    auto tree = parameters.createCopy();
    for (auto entry : tree)
        if (entry.hasProperty (kParameterValue) && ! std::isfinite ((double) entry.getProperty (kParameterValue)))
            if (const auto position = ParameterStore::findExactly (entry.getProperty (kParameterId).toString()))
                entry.setProperty (kParameterValue, ParameterStore::restoredDefault (*position), nullptr);
    return tree;
}

/** A parameter tree as read, without the entries whose value reads as NaN (a damaged or hand-edited
    state): NaN passes a parameter's range limits unchanged and would reach the audio and the next
    save. Like other malformed data such an entry is skipped, so that parameter keeps its value. */
juce::ValueTree withoutNaNEntries (const juce::ValueTree& read)
{
    auto tree = read.createCopy();
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (const auto entry = tree.getChild (i); entry.hasProperty (kParameterValue) && std::isnan ((double) entry.getProperty (kParameterValue)))
            tree.removeChild (i, nullptr);
    return tree;
}

/** The root's format version. A root that names none was written before versions were; one whose
    version is not a whole number of at most nine digits (JUCE's integer reader overflows past that)
    is damaged, and like other malformed data the attribute is skipped. Both read as version 1. */
int formatVersionOf (const juce::ValueTree& root)
{
    constexpr int longestVersion = 9;
    const auto text = root.getProperty (kFormatVersion).toString();
    if (text.isEmpty() || text.length() > longestVersion || ! text.containsOnly ("0123456789"))
        return 1;
    return juce::jmax (1, text.getIntValue());
}

/** Version 2 only began naming the version: a version 1 state holds the same elements, and every
    value means what it meant. */
void fromVersion1 (DecodedState&) {}

// migrationSteps[v - 1] brings a state of version v to version v + 1.
constexpr void (*migrationSteps[]) (DecodedState&) = { fromVersion1 };
static_assert (std::size (migrationSteps) == currentFormatVersion - 1, "each older format needs its step to the next version");
} // namespace

juce::MemoryBlock encode (const juce::ValueTree& parameters, const CurveState::Lists& curves)
{
    juce::ValueTree root (kRoot);
    root.setProperty (kFormatVersion, currentFormatVersion, nullptr);
    root.appendChild (savableParameterTree (parameters), nullptr);

    juce::ValueTree curveTree (kCustomCurves);
    curveTree.setProperty (kRsPoints, pointsToString (curves.swell), nullptr);
    curveTree.setProperty (kVsPoints, pointsToString (curves.shape), nullptr);
    root.appendChild (curveTree, nullptr);

    juce::MemoryBlock block;
    writeStateXml (*root.createXml(), block);
    return block;
}

DecodedState decode (const void* data, int sizeInBytes)
{
    DecodedState state;
    const auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr)
        return state;

    const auto root = juce::ValueTree::fromXml (*xml);
    if (root.hasType (kApvts))
    {
        state.holds = DecodedState::Holds::parameterTree;
        state.formatVersion = 1;
        state.parameterTrees.push_back (withoutNaNEntries (root));
    }
    else if (root.hasType (kRoot))
    {
        state.holds = DecodedState::Holds::wholeState;
        state.formatVersion = formatVersionOf (root);
        for (const auto& child : root)
        {
            if (child.hasType (kApvts))
                state.parameterTrees.push_back (withoutNaNEntries (child));
            else if (child.hasType (kCustomCurves))
                state.curves = CurveState::Lists { pointsFromString (child.getProperty (kRsPoints).toString()),
                                                   pointsFromString (child.getProperty (kVsPoints).toString()) };
        }
    }
    else
    {
        return state;
    }

    migrateToCurrentFormat (state);
    return state;
}

void migrateToCurrentFormat (DecodedState& state)
{
    for (int version = state.formatVersion; version >= 1 && version < currentFormatVersion; ++version)
        migrationSteps[version - 1](state);
}
} // namespace StateCodec
