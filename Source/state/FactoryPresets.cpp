/*
 * Builds the factory preset list on the first call and hands out the same vector on every later
 * call. Each entry is a VeskFactoryPreset filled by aggregate initialisation, so a value's meaning
 * rests only on its place in the braces. Both curves are given as point lists with x rising.
 */
#include "state/FactoryPresets.h"

namespace
{
using P = CurvePoint;

// Every swell curve here runs from (0, 0) to (1, 1), and every shape curve starts at 0.5. rsPreset
// and vsPreset become the template choice parameters' indices through FactoryPresetWrites.
std::vector<VeskFactoryPreset> buildFactoryPresets()
{
    // bloom is a straight rise used for swell curves, and flat holds 0.5 across, used by presets
    // whose shape module is off.
    const CurvePoints bloom { P (0, 0), P (1, 1) };
    const CurvePoints flat { P (0, 0.5f), P (1, 0.5f) };

    // name, threshold, sensitivity, minInterval, loHz, hiHz,
    // rsEnable, rsPreset, rsLength, rsReverb, rsMix, rsPoints,
    // vsEnable, vsPreset, vsLength, vsIntensity, vsMix, vsPoints, outputGain, dynamics
    return {
        { "Init", -24, 0.5f, 100, 20, 20000,
          true, 0, 500, 0.4f, 0, bloom,
          true, 0, 200, 1, 0, { P (0, 0.5f), P (0.5f, 0), P (1, 0.5f) }, 0, 0 },
        { "Trap Snare Bloom", -28, 0.65f, 80, 150, 8000,
          true, 0, 320, 0.5f, 0.95f, { P (0, 0), P (0.55f, 0.1f), P (0.92f, 0.9f), P (1, 1) },
          true, 0, 240, 1, 1, { P (0, 0.5f), P (0.04f, 0), P (0.35f, 0), P (0.7f, 0.45f), P (1, 0.5f) }, 0, 0.6f },
        { "Vocal Ghost", -32, 0.45f, 250, 300, 6000,
          true, 2, 1300, 0.9f, 0.85f, { P (0, 0), P (0.45f, 0.04f), P (0.82f, 0.5f), P (1, 1) },
          false, 0, 200, 1, 0, flat, 0, 0.4f },
        { "Kick Pumper", -22, 0.55f, 120, 20, 150,
          false, 0, 500, 0.4f, 0, bloom,
          true, 0, 450, 1, 1, { P (0, 0.5f), P (0.02f, 0), P (0.55f, 0), P (0.9f, 0.42f), P (1, 0.5f) }, 0, 0.5f },
        { "Drum Bus Movement", -26, 0.5f, 90, 20, 20000,
          true, 0, 300, 0.45f, 0.6f, bloom,
          true, 0, 200, 0.9f, 0.8f, { P (0, 0.5f), P (0.12f, 0.12f), P (0.5f, 0), P (0.88f, 0.7f), P (1, 0.5f) }, 0, 0.7f },
        { "Ambient Wash", -36, 0.4f, 400, 20, 20000,
          true, 2, 1400, 0.95f, 0.9f, { P (0, 0), P (0.3f, 0.04f), P (0.7f, 0.4f), P (1, 1) },
          true, 3, 900, 1, 0.7f, { P (0, 0.5f), P (0.5f, 0.5f), P (1, 0) }, 0, 0.3f },
        { "Reverse Crash", -20, 0.7f, 200, 2000, 16000,
          true, 3, 1200, 0.7f, 1, { P (0, 0), P (0.88f, 0.04f), P (1, 1) },
          false, 0, 200, 1, 0, flat, 0, 0.5f },
        { "Aggressive Beat", -22, 0.75f, 60, 20, 20000,
          true, 5, 240, 0.65f, 0.9f, { P (0, 0), P (0.49f, 0), P (0.51f, 1), P (1, 1) },
          true, 0, 170, 1, 1, { P (0, 0.5f), P (0.03f, 0), P (0.6f, 0), P (0.85f, 0.5f), P (1, 0.5f) }, 0, 0.8f },
    };
}
} // namespace

const std::vector<VeskFactoryPreset>& getVeskFactoryPresets()
{
    // A function-local static is initialised once even when several threads call at the same time,
    // and the returned reference stays valid for the rest of the program.
    static const std::vector<VeskFactoryPreset> presets = buildFactoryPresets();
    return presets;
}
