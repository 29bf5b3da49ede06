/*
 * Turns one onset into a module's reaction: a failed probability roll leaves it unfired, and
 * dynamics and mutation then scale depth and length.
 */
#include "dsp/TriggerValues.h"

TriggerValues computeTriggerValues (const OnsetRecord& onset, const TriggerControls& controls, juce::Random& random) noexcept
{
    TriggerValues result;
    if (controls.probability < 1.0f && random.nextFloat() >= controls.probability)
        return result;

    const float depthFactor = 1.0f + controls.dynamics * (onset.loudness - 1.0f);
    // Brightness 0 lengthens by 0.4 × dynamics; brightness 1 shortens by as much.
    result.lengthScale = 1.0f + controls.dynamics * (0.4f - 0.8f * onset.brightness);

    float mutationFactor = 1.0f;
    if (controls.mutation > 0.0f)
        mutationFactor = 1.0f + (2.0f * random.nextFloat() - 1.0f) * controls.mutation * 0.4f;

    result.depth = depthFactor * onset.strength * mutationFactor;
    result.fires = true;
    return result;
}
