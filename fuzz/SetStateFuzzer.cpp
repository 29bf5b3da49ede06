// Restores arbitrary bytes as a saved state. Whatever a host or a damaged session file hands over,
// restoring must not crash, hang or allocate without bound; the state saved afterwards must restore
// the same settings, and the audio must stay finite.
#include "PluginProcessor.h"
#include "state/VeskStateKeys.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
bool isFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}
/** Same parameter values, and the same point lists to the four decimals a saved state keeps. */
bool restoresTheSame (const VeskAudioProcessor& a, const VeskAudioProcessor& b)
{
    const auto& parametersA = a.getParameters();
    const auto& parametersB = b.getParameters();
    for (int i = 0; i < parametersA.size(); ++i)
        if (parametersA[i]->getValue() != parametersB[i]->getValue())
            return false;
    return VeskStateKeys::pointsToString (a.swellCurvePoints) == VeskStateKeys::pointsToString (b.swellCurvePoints)
           && VeskStateKeys::pointsToString (a.shapeCurvePoints) == VeskStateKeys::pointsToString (b.shapeCurvePoints);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The parameter tree needs a message manager. It is never shut down: a static initialiser would be
    // destroyed after JUCE's own statics at exit.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    VeskAudioProcessor processor;
    processor.setStateInformation (data, (int) size);

    // Once saved, the settings survive further saves and restores. (The first restore is not
    // compared: JUCE reads some malformed XML leniently, e.g. the first of two duplicate attributes
    // into a parameter but the last into the saved tree.)
    const auto restoreSavedStateOf = [] (VeskAudioProcessor& source, VeskAudioProcessor& target) {
        juce::MemoryBlock saved;
        source.getStateInformation (saved);
        target.setStateInformation (saved.getData(), (int) saved.getSize());
    };
    VeskAudioProcessor second, third;
    restoreSavedStateOf (processor, second);
    restoreSavedStateOf (second, third);
    if (! restoresTheSame (second, third))
        __builtin_trap();

    // A short block at a low rate keeps each input fast while the restored settings run.
    processor.prepareToPlay (8000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, -1.0f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    if (! isFinite (buffer))
        __builtin_trap();
    return 0;
}
