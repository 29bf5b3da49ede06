#pragma once

#include "state/CurveState.h"
#include "state/ParameterStore.h"

#include <juce_audio_basics/juce_audio_basics.h>

class VeskEngine;

/** What a render plays with: every parameter's value and both drawn curves, brought where a saved
    state, a factory preset and the command line's settings put them, exactly as they would put the
    plug-in's own. */
class RenderSession
{
public:
    /** Restores a saved state block as the plug-in does: parameters by ID (one the block leaves out or
        holds no readable value for keeps its value), then the curves, tagged with the template choices
        the state restored. A block that is not a Vesk state changes nothing. */
    void restoreState (const void* data, int sizeInBytes);

    /** Applies factory preset `index` as the plug-in does; an index past the list changes nothing. */
    void applyFactoryPreset (int index);

    /** Plays one block through the engine as the plug-in does: with the curves restored or applied
        since the last block and the parameters' values, or only delayed while bypassed; with the key's
        block when a key is given, and the host's tempo in BPM when one is given (0: none). */
    void play (VeskEngine& engine, juce::AudioBuffer<float>& audio, const juce::MidiBuffer& midi,
               const juce::AudioBuffer<float>* key = nullptr, double hostBpm = 0.0) noexcept;

    const CurveState& curves() const noexcept { return curveState; }

    ParameterStore parameters;

private:
    void restoreCurves (CurvePoints swell, CurvePoints shape);

    CurveState curveState;
};
