/*
 * Times a quiet stretch: the first quiet poll records its start, later quiet polls report the time
 * since then, and any loud poll resets it.
 */
#include "ui/QuietSpell.h"

#include "dsp/TriggerParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

float QuietSpell::quietestHeard()
{
    static const float quietest = juce::Decibels::decibelsToGain (TriggerParameters::threshold.start);
    return quietest;
}

double QuietSpell::lasted (bool quiet, double nowMs)
{
    if (! quiet)
    {
        sinceMs.reset();
        return 0.0;
    }
    if (! sinceMs.has_value())
        sinceMs = nowMs;
    return nowMs - *sinceMs;
}
