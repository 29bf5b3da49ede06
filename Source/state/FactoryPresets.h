#pragma once

#include "curves/CurveModel.h"

#include <vector>

/** One built-in starting point: trigger and module settings and both envelope curves. The field names
    are the parameter IDs they feed; FactoryPresetWrites::rules decides what a preset does to every
    parameter. */
struct VeskFactoryPreset
{
    const char* name;
    float threshold;
    float sensitivity;
    float minInterval;
    float loHz;
    float hiHz;
    bool rsEnable;
    int rsPreset;
    float rsLength;
    float rsReverb;
    float rsMix;
    CurvePoints rsPoints;
    bool vsEnable;
    int vsPreset;
    float vsLength;
    float vsIntensity;
    float vsMix;
    CurvePoints vsPoints;
    float outputGain;
    float dynamics;
};

/** The eight factory presets, in the order the preset box lists them. Built on first use, thread-safely. */
const std::vector<VeskFactoryPreset>& getVeskFactoryPresets();
