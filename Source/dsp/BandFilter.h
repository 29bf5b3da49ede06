#pragma once

#include "dsp/DspMath.h"

#include <juce_core/juce_core.h>

/** Isolates a band as the difference of two cascaded one-pole lowpasses: stage 1 at the upper edge,
    stage 2 (fed by stage 1) at the lower edge. */
class BandFilter
{
public:
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
    }

    void reset() noexcept
    {
        highState = 0.0f;
        lowState = 0.0f;
    }

    /** Edges in ascending order; each cutoff is kept within [5 Hz, 0.49 x sample rate]. */
    void setBand (float lo, float hi) noexcept
    {
        highCoef = DspMath::onePoleCoefficient (clampedCutoff (hi), sampleRate);
        lowCoef = DspMath::onePoleCoefficient (clampedCutoff (lo), sampleRate);
    }

    /** The band component of x. */
    float process (float x) noexcept
    {
        highState += (x - highState) * highCoef;
        lowState += (highState - lowState) * lowCoef;
        return highState - lowState;
    }

private:
    double clampedCutoff (float hz) const noexcept { return juce::jmin (0.49 * sampleRate, juce::jmax (5.0, (double) hz)); }

    double sampleRate = 48000.0;
    float highCoef = 1.0f;
    float lowCoef = 0.0f;
    float highState = 0.0f;
    float lowState = 0.0f;
};
