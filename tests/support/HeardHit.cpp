/*
 * Renders a fixed tone with one click through a processor and returns its output, so tests can
 * tell from outside which curve tables each module plays. listen resets the parameters, seeds the
 * processor and plays the signal in 512-sample blocks. reference builds a fresh processor, sets
 * both template choices, hands both tables over between silent blocks, then listens. Expected
 * keeps three such references, and heardIn checks a render against all of them.
 */
#include "support/HeardHit.h"

#include "params/ParameterList.h"

#include <cmath>

namespace HeardHit
{
namespace
{
constexpr double rate = 48000.0;
// Every block processed here is 512 samples, a whole multiple of the detector's 256-sample step
// that the header requires.
constexpr int block = 512;

// A silent start lets the mix and gain glides from whatever the processor played before settle on
// silence; the tone then plays for longer than the look-ahead plus the swell's 60 ms source before
// the click, and on until the click's tail and volume shape have played out.
constexpr int silentStart = 4 * block;
// 2048 + 16384 = 18432: the click comes after 16384 samples of tone, about 341 ms at 48 kHz.
constexpr int clickAt = silentStart + 16384;
constexpr int lookahead = 12000;      // "Low (250 ms)" at 48 kHz
constexpr int afterTheHit = 14400;    // the click's 200 ms tail and volume shape (no dynamics: not stretched), then 100 ms
// Rounded up to whole blocks so that the loop in listen never copies past the end of its buffer:
// 18432 + 12000 + 14400 = 44832, plus 511, divided by 512 gives 88 blocks, which is 45056 samples.
constexpr int length = (clickAt + lookahead + afterTheHit + block - 1) / block * block;

constexpr float toneLevel = 0.2f;
constexpr float clickLevel = 0.7f;
// A fixed seed makes the processor's random choices repeat, so two listened processors can give
// identical samples.
constexpr juce::int64 seed = 20240611;

float inputAt (int n)
{
    if (n < silentStart)
        return 0.0f;
    // The tone's phase starts at zero at silentStart, so every render gets the very same input.
    const float tone = toneLevel * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (n - silentStart) / rate);
    // The click is a single sample added on top of the tone.
    return n == clickAt ? tone + clickLevel : tone;
}

void set (VeskAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Every parameter but the template choices: its default, apart from what makes both modules heard. */
void setListeningParameters (VeskAudioProcessor& processor)
{
    // The template choices keep whatever was set before, so reference and any change under test
    // still hold them; every other parameter goes back to its default before the overrides below.
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged != nullptr && ranged->paramID != SwellParameters::templateChoice.id && ranged->paramID != ShapeParameters::templateChoice.id)
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }
    // Index 0 is the 250 ms look-ahead that the lookahead constant assumes.
    set (processor, ProcessorParameters::latencyMode.id, 0.0f);
    set (processor, ProcessorParameters::bypass.id, 0.0f);
    set (processor, TriggerParameters::probability.id, 1.0f);
    set (processor, TriggerParameters::mutation.id, 0.0f);
    set (processor, SwellParameters::enable.id, 1.0f);
    set (processor, SwellParameters::mix.id, 1.0f);
    set (processor, SwellParameters::direction.id, 2.0f); // "Both": the riser reads the envelope forwards, the tail backwards
    set (processor, SwellParameters::length.id, 200.0f);
    set (processor, ShapeParameters::enable.id, 1.0f);
    set (processor, ShapeParameters::mix.id, 1.0f);
    set (processor, ShapeParameters::intensity.id, 1.0f);
    set (processor, ShapeParameters::length.id, 200.0f);
}

CurveTable formulaTable (CurveKind kind, int templateIndex)
{
    CurveTable table;
    renderCurveTemplate (kind, templateIndex, table);
    return table;
}

void processSilence (VeskAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), block);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}
} // namespace

std::vector<float> listen (VeskAudioProcessor& processor)
{
    // At another rate the constants above would fall at other times, so an empty result is
    // returned; heardIn then fails.
    if (processor.telemetry().preparedSampleRate.load() != rate)
        return {};

    setListeningParameters (processor);
    processor.setRandomSeed (seed);

    const int channels = processor.getTotalNumOutputChannels();
    // Channel-major: channel ch fills heard[ch * length] up to heard[(ch + 1) * length].
    std::vector<float> heard ((size_t) (channels * length));
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += block)
    {
        // Every channel gets the same input sample.
        for (int i = 0; i < block; ++i)
            for (int ch = 0; ch < channels; ++ch)
                buffer.setSample (ch, i, inputAt (start + i));
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < channels; ++ch)
            std::copy (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + block, heard.begin() + ch * length + start);
    }
    return heard;
}

std::vector<float> listenAfter (const ChangeTiming& timing, const std::function<void (VeskAudioProcessor&)>& change)
{
    VeskAudioProcessor processor;
    // The change runs exactly once: either before prepare, or after blocksBefore silent blocks.
    if (timing.beforePrepare)
        change (processor);
    processor.prepareToPlay (rate, block);
    for (int i = 0; i < timing.blocksBefore; ++i)
        processSilence (processor);
    if (! timing.beforePrepare)
        change (processor);
    for (int i = 0; i < timing.blocksAfter; ++i)
        processSilence (processor);
    return listen (processor);
}

CurveInForce drawn (CurveKind kind, int templateIndex, const CurvePoints& points)
{
    return { templateIndex, moduleTableFromPoints (kind, points) };
}

CurveInForce formula (CurveKind kind, int templateIndex) { return { templateIndex, formulaTable (kind, templateIndex) }; }

std::vector<float> reference (const CurveInForce& swell, const CurveInForce& shape)
{
    VeskAudioProcessor processor;
    set (processor, SwellParameters::templateChoice.id, (float) swell.templateIndex);
    set (processor, ShapeParameters::templateChoice.id, (float) shape.templateIndex);
    // Both template choices are set before prepare, so the processor starts out with them.
    processor.prepareToPlay (rate, block);
    processSilence (processor);
    // One silent block runs before the tables are pushed and another after, so the pushed tables
    // meet a processed block before listening starts.
    processor.curves().pushTable (CurveKind::swell, swell.table);
    processor.curves().pushTable (CurveKind::shape, shape.table);
    processSilence (processor);
    return listen (processor);
}

Expected::Expected (const CurveInForce& swell, const CurveInForce& shape, const CurveInForce& swellOtherwise, const CurveInForce& shapeOtherwise)
    : hit (reference (swell, shape)), withOtherSwell (reference (swellOtherwise, shape)), withOtherShape (reference (swell, shapeOtherwise))
{
}

::testing::AssertionResult Expected::heardIn (const std::vector<float>& heard) const
{
    // An empty hit means the reference processor was not prepared at 48 kHz, and nothing can be
    // compared.
    if (hit.empty())
        return ::testing::AssertionFailure() << "the expected hit was not heard";
    if (const auto at = firstDifference (heard, hit); at >= 0)
        return ::testing::AssertionFailure() << "the hit differs from the expected one at sample " << at;
    // A hit equal to either other reference would not tell the curves apart, so matching it would
    // prove nothing.
    if (firstDifference (hit, withOtherSwell) < 0)
        return ::testing::AssertionFailure() << "the expected hit is also the one with the other swell curve";
    if (firstDifference (hit, withOtherShape) < 0)
        return ::testing::AssertionFailure() << "the expected hit is also the one with the other shape curve";
    return ::testing::AssertionSuccess();
}
} // namespace HeardHit
