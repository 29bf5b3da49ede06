// Restores arbitrary bytes as a saved state. Whatever a host or a damaged session file hands over,
// restoring must not crash, hang or allocate without bound; the state saved afterwards must restore
// the same settings, and the audio that follows must stay finite and bounded.
#include "PluginProcessor.h"
#include "params/ParameterList.h"
#include "state/VeskStateKeys.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
/** Far above what the modules make of a full-scale click even at the loudest settings (+24 dB of output
    gain, the Volume Shape's doubling, a swell levelled to the click), far below a runaway filter. */
constexpr float outputBound = 1000.0f;

bool isFiniteAndBounded (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! (std::abs (buffer.getSample (ch, i)) < outputBound)) // false for NaN too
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
    return VeskStateKeys::pointsToString (a.curves().copy (CurveKind::swell)) == VeskStateKeys::pointsToString (b.curves().copy (CurveKind::swell))
           && VeskStateKeys::pointsToString (a.curves().copy (CurveKind::shape)) == VeskStateKeys::pointsToString (b.curves().copy (CurveKind::shape));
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

    // What the restored settings do to audio: both modules on, a click train, rendered past the longest
    // look-ahead so that swells and volume shapes have played into the output (before it, the output is
    // only the delayed dry signal, which no state can spoil). A low rate keeps each input quick.
    for (const auto* id : { SwellParameters::enable.id, ShapeParameters::enable.id })
        processor.parameters.getParameter (id)->setValueNotifyingHost (1.0f);
    processor.parameters.getParameter (ProcessorParameters::bypass.id)->setValueNotifyingHost (0.0f);
    constexpr double rate = 8000.0;
    constexpr int block = 256;
    processor.setRandomSeed (1);
    processor.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int start = 0; start < (int) (1.75 * rate); start += block)
    {
        buffer.clear();
        for (int i = 0; i < block; ++i)
            if ((start + i) % 2000 == 0) // a click every quarter second
            {
                buffer.setSample (0, i, 1.0f);
                buffer.setSample (1, i, 1.0f);
            }
        processor.processBlock (buffer, midi);
        if (! isFiniteAndBounded (buffer))
            __builtin_trap();
    }
    return 0;
}
