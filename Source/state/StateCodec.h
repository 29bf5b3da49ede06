#pragma once

#include "state/CurveState.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

/** The saved state's format, read and written without the parameter state or a processor: a
    parameter tree and both curves to the block a host stores, and back. Needs no
    juce_audio_processors, so a program without hosting can read and write states too.

    The block is JUCE's state envelope around <VeskState version="2"> holding a <Parameters> tree (one
    <PARAM id value> per parameter) and <CustomCurves rsPoints vsPoints>. */
namespace StateCodec
{
/** The format this build writes. Version 1 is every state written before the root named its version. */
inline constexpr int currentFormatVersion = 2;

/** What a state block held, in the current format whatever version it was written in. */
struct DecodedState
{
    enum class Holds
    {
        nothing,        ///< not a readable state, or another program's
        parameterTree,  ///< a bare <Parameters> tree: parameters only, the curves are not part of it
        wholeState      ///< a <VeskState>, whichever of its parts it holds
    };
    Holds holds = Holds::nothing;

    /** The format version the block was written in (1 for a block that names none); 0 when it held
        nothing. A version above currentFormatVersion comes from a newer build. */
    int formatVersion = 0;

    /** Each parameter tree in the order the block holds them, entries whose value reads as NaN left
        out. Vesk writes one; a hand-edited state may hold several, each restored over the one before. */
    std::vector<juce::ValueTree> parameterTrees;

    /** Both curves, when the state holds a <CustomCurves> (the last one, if several); a missing list
        reads as empty. */
    std::optional<CurveState::Lists> curves;
};

/** The state block of a parameter tree (the tree the parameter state's copyState gives) and both
    curves. A parameter holding NaN or an infinity is written as the default the audio reads in its
    place. */
juce::MemoryBlock encode (const juce::ValueTree& parameters, const CurveState::Lists& curves);

/** Reads a state block through the guarded readStateXml and brings it to the current format. Unknown
    roots and children are ignored; the curves are read after every child.

    A state written by a newer build is read as far as this build understands it: parameters by ID,
    curves by their keys, anything added since ignored. A session opened in an older release then
    comes up as close to how it was saved as that release can play it, rather than empty. */
DecodedState decode (const void* data, int sizeInBytes);

/** Brings a decoded state of an older format to the current one, one version at a time; the one place
    a change of format decides what an older state means. A state of the current or a newer format is
    left as it is. decode runs it; formatVersion keeps the version read. */
void migrateToCurrentFormat (DecodedState& state);
} // namespace StateCodec
