#include "dsp/swell/ReverbEngine.h"

#include "dsp/DspMath.h"
#include "dsp/VectorDispatch.h"

#include <algorithm>

namespace
{
constexpr int pieceLength = 256; // map positions made at a time
}

void ReverbEngine::prepare (double sampleRate, int channels, int capacity, float damping)
{
    numChannels = channels < 2 ? 1 : 2;
    reverb.prepare (sampleRate, numChannels);
    reverb.setDamping (damping);
    for (auto& channel : output)
        channel.assign ((size_t) capacity, 0.0f);
    length = renderedCount = backwardsRead = 0;
}

void ReverbEngine::begin (const std::array<const float*, 2>& newSegment, int newSegmentLength, int newLength, bool tail,
                          float pitch, float feedback) noexcept
{
    segment = newSegment;
    segmentLength = newSegmentLength;
    length = newLength;
    isTail = tail;
    pitchSemitones = pitch;
    renderedCount = 0;
    backwardsRead = 0;
    positionSum = 0.0f;
    reverb.setFeedback (feedback);
}

void ReverbEngine::advance (int units, const std::array<float*, 2>& outputs) noexcept
{
    const int renderCount = std::min (units, length - renderedCount);
    render (renderCount);
    if (readsBackwards() && renderedCount == length)
        readBackwards (std::min (units - renderCount, length - backwardsRead), outputs);
}

VESK_VECTOR_CLONES void ReverbEngine::render (int count) noexcept
{
    if (count <= 0)
        return;

    // The segment backwards, then silence while the reverb decays; every event starts from a clear reverb.
    if (renderedCount == 0)
        reverb.clear();
    const int from = renderedCount;
    const int to = from + count;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* input = segment[(size_t) ch];
        float* out = output[(size_t) ch].data();
        for (int i = from; i < std::min (to, segmentLength); ++i)
            out[i] = input[segmentLength - 1 - i];
        std::fill (out + std::max (from, std::min (to, segmentLength)), out + to, 0.0f);
    }
    reverb.processBlock ({ output[0].data() + from, output[1].data() + from }, count);
    renderedCount = to;
}

// The map's step is the playback speed: a riser reaches speed 1 (true pitch) on the hit, starting near
// 2^(-p/12); a tail starts at speed 1 and ends at 2^(p/12). Each position is the sum of the steps from
// the hit's side of the event, never past the last sample. (At pitch 0 every step is exactly 1 and
// the render is read directly, without a map.)

VESK_VECTOR_CLONES void ReverbEngine::readBackwards (int count, const std::array<float*, 2>& outputs) noexcept
{
    const float p = pitchSemitones;
    const float span = static_cast<float> (std::max (length - 1, 1));
    const float last = static_cast<float> (length - 1);
    float positions[pieceLength];
    while (count > 0)
    {
        // Samples end - n .. end - 1, the next ones back from those already read.
        const int end = length - backwardsRead;
        const int n = std::min (count, pieceLength);
        const int from = end - n;
        for (int i = end - 1; i >= from; --i)
        {
            if (i < length - 1)
                positionSum = positionSum + DspMath::exp2 ((static_cast<float> (i + 1) / span * p - p) / 12.0f);
            positions[i - from] = std::min (positionSum, last);
        }
        readThroughMap (positions, from, n, outputs);
        backwardsRead += n;
        count -= n;
    }
}

VESK_VECTOR_CLONES void ReverbEngine::readForwards (int from, int to, const std::array<float*, 2>& outputs) noexcept
{
    const float p = pitchSemitones;
    const float span = static_cast<float> (std::max (length - 1, 1));
    const float last = static_cast<float> (length - 1);
    float positions[pieceLength];
    for (int start = from; start < to; start += pieceLength)
    {
        const int n = std::min (pieceLength, to - start);
        for (int i = start; i < start + n; ++i)
        {
            if (i > 0)
                positionSum = positionSum + DspMath::exp2 ((static_cast<float> (i) / span * p) / 12.0f);
            positions[i - start] = std::min (positionSum, last);
        }
        readThroughMap (positions, start, n, outputs);
    }
}

void ReverbEngine::readThroughMap (const float* positions, int from, int count, const std::array<float*, 2>& outputs) const noexcept
{
    // Both channels at the same positions, all within the rendered length.
    const int last = length - 1;
    if (numChannels == 2)
        DspMath::readLinear<2> ({ output[0].data(), output[1].data() }, last, positions, { outputs[0] + from, outputs[1] + from }, count);
    else
        DspMath::readLinear (output[0].data(), last, positions, outputs[0] + from, count);
}

std::array<const float*, 2> ReverbEngine::source (const std::array<float*, 2>& outputs, int from, int to) noexcept
{
    if (pitchSemitones != 0.0f)
    {
        // A riser's read is already in the outputs.
        if (isTail)
            readForwards (from, to, outputs);
        return { outputs[0], outputs[1] };
    }

    // At pitch 0 a tail reads the render as it stands and a riser reads it backwards.
    if (isTail)
        return { output[0].data(), output[1].data() };
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* render = output[(size_t) ch].data();
        float* out = outputs[(size_t) ch];
        std::reverse_copy (render + length - to, render + length - from, out + from);
    }
    return { outputs[0], outputs[1] };
}
