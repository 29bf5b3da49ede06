#include "dsp/swell/SwellShaper.h"

#include "dsp/DspMath.h"
#include "dsp/VectorDispatch.h"

#include <algorithm>

namespace
{
constexpr int pieceLength = 256; // envelope values made at a time
}

void SwellShaper::begin (const Settings& newSettings, const CurveTable& envelope, int newLength, int channels,
                         const std::array<float*, 2>& newOutputs) noexcept
{
    settings = newSettings;
    envelopeTable = envelope;
    length = newLength;
    numChannels = channels < 2 ? 1 : 2;
    outputs = newOutputs;

    // Unused lanes share the first channel's samples with a length of 0.
    std::array<EventFilter::Lane, EventFilter::maxLanes> lanes;
    lanes.fill ({ outputs[0], 0, settings.isTail });
    for (int ch = 0; ch < numChannels; ++ch)
        lanes[(size_t) ch] = { outputs[(size_t) ch], length, settings.isTail };
    filterState = EventFilter::start (lanes);
}

void SwellShaper::shape (int from, int to) noexcept
{
    VectorDispatch::run ([&] {
        constexpr int lastEntry = curveTableSize - 1;
        const float span = static_cast<float> (std::max (length - 1, 1));
        const bool isTail = settings.isTail;
        const float depth = settings.depth;
        const int fade = settings.fade;

        float envelope[pieceLength];
        for (int start = from; start < to; start += pieceLength)
        {
            const int n = std::min (pieceLength, to - start);

            // The table positions first, then the table read at them. A tail reads the envelope
            // backwards, so a rising curve becomes a decay out of the hit; either way the positions only
            // move one way.
            for (int i = 0; i < n; ++i)
            {
                const float progress = static_cast<float> (start + i) / span;
                envelope[i] = (isTail ? 1.0f - progress : progress) * static_cast<float> (lastEntry);
            }
            DspMath::readLinearMonotonic (envelopeTable.data(), lastEntry, envelope, envelope, n);

            for (int ch = 0; ch < numChannels; ++ch)
            {
                float* output = outputs[(size_t) ch];
                const float gain = settings.gains[(size_t) ch];

                // The first and last `fade` samples are faded in and out; the rest only scaled.
                const int plainFrom = std::max (start, std::min (fade, start + n));
                const int plainTo = std::min (start + n, std::max (length - fade, plainFrom));
                for (int i = start; i < plainFrom; ++i)
                {
                    const float ramp = static_cast<float> (i) / static_cast<float> (fade);
                    output[i] = output[i] * gain * ramp * envelope[i - start] * depth;
                }
                for (int i = plainFrom; i < plainTo; ++i)
                    output[i] = output[i] * gain * envelope[i - start] * depth;
                for (int i = plainTo; i < start + n; ++i)
                {
                    const float ramp = static_cast<float> (length - 1 - i) / static_cast<float> (fade);
                    output[i] = output[i] * gain * ramp * envelope[i - start] * depth;
                }
            }
        }

        settings.filter.process (filterState, numChannels, from, to);
    });
}
