#include "ui/MissingKeyNotice.h"

#include "dsp/TriggerParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
/** A key under the lowest threshold the detector can be set to can never make a hit. */
const float quietestHeard = juce::Decibels::decibelsToGain (TriggerParameters::threshold.start);
} // namespace

juce::String MissingKeyNotice::update (bool listensToKey, bool keyArrived, float keyLevel, double nowMs)
{
    const bool quiet = listensToKey && keyArrived && keyLevel < quietestHeard;
    if (! quiet)
        quietSinceMs.reset();
    else if (! quietSinceMs.has_value())
        quietSinceMs = nowMs;

    if (! listensToKey)
        return {};
    if (! keyArrived)
        return noKeyText;
    return quiet && nowMs - *quietSinceMs >= silenceShownAfterMs ? silentKeyText : juce::String();
}
