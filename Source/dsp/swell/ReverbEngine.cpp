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
    for (auto& channel : renderBuffer)
        channel.assign ((size_t) capacity, 0.0f);
    length = renderedCount = backwardsDone = 0;
}

void ReverbEngine::begin (const std::array<const float*, 2>& newSegment, int newSegmentLength, int newLength, bool tail,
                          float pitch, float feedback, const std::array<float*, 2>& eventChannels) noexcept
{
    segment = newSegment;
    segmentLength = newSegmentLength;
    length = newLength;
    isTail = tail;
    pitchSemitones = pitch;
    outputs = eventChannels;
    rendered = sweeps() ? std::array<float*, 2> { renderBuffer[0].data(), renderBuffer[1].data() } : outputs;
    renderedCount = 0;
    backwardsDone = 0;
    positionSum = 0.0f;
    reverb.setFeedback (feedback);
}

void ReverbEngine::advance (int units) noexcept
{
    const int renderCount = std::min (units, length - renderedCount);
    render (renderCount);
    if (renderedCount < length)
        return;

    const int backwards = std::min (units - renderCount, backwardsWork() - backwardsDone);
    if (sweeps())
        readBackwards (backwards);
    else
        turnRound (backwards);
}

void ReverbEngine::render (int count) noexcept
{
    VectorDispatch::run ([&] {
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
            float* out = rendered[(size_t) ch];
            for (int i = from; i < std::min (to, segmentLength); ++i)
                out[i] = input[segmentLength - 1 - i];
            std::fill (out + std::max (from, std::min (to, segmentLength)), out + to, 0.0f);
        }
        reverb.processBlock ({ rendered[0] + from, rendered[1] + from }, count);
        renderedCount = to;
    });
}

// The map's step is the playback speed: a riser reaches speed 1 (true pitch) on the hit, starting near
// 2^(-p/12); a tail starts at speed 1 and ends at 2^(p/12). Each position is the sum of the steps from
// the hit's side of the event, never past the last sample. (At pitch 0 every step is exactly 1 and
// the render is read directly, without a map.)

void ReverbEngine::turnRound (int pairs) noexcept
{
    // Pair k is sample k and sample length - 1 - k, the first pairs from both ends first.
    const int from = backwardsDone;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* out = outputs[(size_t) ch];
        std::swap_ranges (out + from, out + from + pairs, std::make_reverse_iterator (out + length - from));
    }
    backwardsDone += pairs;
}

void ReverbEngine::readBackwards (int count) noexcept
{
    VectorDispatch::run ([&] {
        const float p = pitchSemitones;
        const float span = static_cast<float> (std::max (length - 1, 1));
        const float last = static_cast<float> (length - 1);
        float positions[pieceLength];
        while (count > 0)
        {
            // Samples end - n .. end - 1, the next ones back from those already read.
            const int end = length - backwardsDone;
            const int n = std::min (count, pieceLength);
            const int from = end - n;
            for (int i = end - 1; i >= from; --i)
            {
                if (i < length - 1)
                    positionSum = positionSum + DspMath::exp2 ((static_cast<float> (i + 1) / span * p - p) / 12.0f);
                positions[i - from] = std::min (positionSum, last);
            }
            readThroughMap (positions, from, n);
            backwardsDone += n;
            count -= n;
        }
    });
}

void ReverbEngine::readForwards (int from, int to) noexcept
{
    VectorDispatch::run ([&] {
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
            readThroughMap (positions, start, n);
        }
    });
}

void ReverbEngine::readThroughMap (const float* positions, int from, int count) const noexcept
{
    // Both channels at the same positions, all within the rendered length.
    const int last = length - 1;
    if (numChannels == 2)
        DspMath::readLinear<2> ({ rendered[0], rendered[1] }, last, positions, { outputs[0] + from, outputs[1] + from }, count);
    else
        DspMath::readLinear (rendered[0], last, positions, outputs[0] + from, count);
}

void ReverbEngine::readUpTo (int from, int to) noexcept
{
    // A riser is already read into the event's channels, and so is a tail's render without a sweep.
    if (isTail && sweeps())
        readForwards (from, to);
}
