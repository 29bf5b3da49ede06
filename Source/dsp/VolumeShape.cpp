/*
 * Imposes a gain envelope read from a curve table on the audio after each hit, in overlapping
 * voices. updateSettings takes the block's parameters, trigger claims a voice slot that counts
 * down to where the delayed hit plays, and startBlock fixes the block's mix glide before any
 * rendering. render then either advances the voices in silence or multiplies every sounding
 * voice's envelope into one gain buffer and blends it into the audio, either across the whole
 * signal or only within the filtered band. Voices keep their start delay and position between
 * ranges and blocks.
 */
#include "dsp/VolumeShape.h"

#include "dsp/swell/SlotPool.h"

void VolumeShape::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto& filter : bandFilters)
        filter.prepare (sampleRate);
    // Clearing after the filters are prepared means no voice or filter memory from the old rate
    // carries over.
    reset();
}

void VolumeShape::reset() noexcept
{
    for (auto& voice : voices)
        voice.makeIdle();
    for (auto& filter : bandFilters)
        filter.reset();
    mix.reset();
}

void VolumeShape::updateSettings (const ParameterSnapshot& parameters) noexcept
{
    using namespace ShapeParameters;
    enabled = parameters.isOn<enable>();

    envelope.choose (parameters.index<templateChoice>());

    lengthMs = length.clamp (parameters.value<length>());
    intensity = ShapeParameters::intensity.clamp (parameters.value<ShapeParameters::intensity>());
    mix.setTarget (ShapeParameters::mix.clamp (parameters.value<ShapeParameters::mix>()));

    // Ordering the pair keeps a swapped setting usable: loHz 800 with hiHz 200 gives the band 200
    // to 800 Hz.
    const float lo = juce::jmin (parameters.value<loHz>(), parameters.value<hiHz>());
    const float hi = juce::jmax (parameters.value<loHz>(), parameters.value<hiHz>());
    bandLimited = DspMath::isBandLimited (lo, hi);
    for (auto& filter : bandFilters)
        filter.setBand (lo, hi);

    triggerControls = TriggerControls::from (parameters);
}

void VolumeShape::trigger (int offset, int latency, const OnsetRecord& onset) noexcept
{
    if (! enabled)
        return;

    const auto values = computeTriggerValues (onset, triggerControls, random);
    if (! values.fires)
        return;

    // For example, 300 ms at 48000 Hz with a length scale of 1 gives 14400 samples.
    const int length = DspMath::nearest ((double) lengthMs * sampleRate * 0.001 * (double) values.lengthScale);

    auto& voice = voices[(size_t) SlotPool::choose (voices)];
    // A reused slot that was sounding becomes pending again, so it restarts from the top of the
    // envelope at its new delay.
    voice.active = false;
    voice.startDelay = juce::jmax (0, latency + offset); // the delayed hit's peak leaves the look-ahead here
    voice.position = 0;
    // Lengths of 0 or 1 become 1, so applyVoice always divides by a positive length.
    voice.length = length < 2 ? 1 : length;
    voice.depth = values.depth;
    ++startedVoices;
}

void VolumeShape::startBlock (int newBlockLength) noexcept
{
    blockMix = mix.advance (newBlockLength);
    blockLength = newBlockLength;
}

void VolumeShape::render (juce::AudioBuffer<float>& buffer, int start, int count, float* gainScratch) noexcept
{
    if (count <= 0)
        return;

    // The module is skipped only when the mix is below silentMix at both ends of the block's
    // glide; a glide up from silence still renders.
    if (! enabled || (blockMix.start < DspMath::silentMix && blockMix.end < DspMath::silentMix))
    {
        advanceSilently (count);
        return;
    }

    renderGain (gainScratch, count);
    applyGain (buffer, start, count, gainScratch);
}

void VolumeShape::advanceSilently (int numSamples) noexcept
{
    // A sounding voice stops; a waiting one keeps its place in time, unless its time comes while the
    // module is silent: it would otherwise play late, whenever the module is heard again.
    for (auto& voice : voices)
    {
        if (voice.active || (voice.startDelay != DspMath::idleStartDelay && voice.startDelay < numSamples))
            voice.makeIdle();
        else if (voice.startDelay != DspMath::idleStartDelay)
            voice.startDelay -= numSamples;
    }
}

void VolumeShape::renderGain (float* gain, int numSamples) noexcept
{
    std::fill (gain, gain + numSamples, 1.0f);

    for (auto& voice : voices)
    {
        if (! voice.active)
        {
            if (voice.startDelay == DspMath::idleStartDelay)
                continue;
            // A pending voice whose start lies beyond this range only counts down by the range
            // length.
            if (voice.startDelay >= numSamples)
            {
                voice.startDelay -= numSamples;
                continue;
            }
            voice.active = true;
        }

        // An active voice applies from the range's first sample; a pending one applies from its
        // start delay within the range, and neither runs past its own end.
        const int start = juce::jmax (0, voice.startDelay);
        voice.startDelay = 0;
        applyVoice (voice, gain + start, juce::jmin (numSamples - start, voice.length - voice.position));

        if (voice.position >= voice.length)
            voice.makeIdle();
    }
}

void VolumeShape::applyVoice (Voice& voice, float* gain, int count) noexcept
{
    // Table positions, the table read at them, then the gain factors, a piece at a time so that all
    // but the table reads vectorise. The last sample reads t = (length - 1) / length, never exactly 1.
    constexpr int lastEntry = curveTableSize - 1;
    constexpr int pieceLength = 256;
    float values[pieceLength];
    const float scale = intensity * voice.depth;
    const float length = (float) voice.length;
    for (int done = 0; done < count; done += pieceLength)
    {
        const int n = juce::jmin (pieceLength, count - done);
        for (int j = 0; j < n; ++j)
            values[j] = (float) (voice.position + done + j) / length * (float) lastEntry;
        DspMath::readLinear (envelope.table().data(), lastEntry, values, values, n);
        for (int j = 0; j < n; ++j)
            gain[done + j] *= 1.0f + scale * (values[j] - 1.0f);
    }
    voice.position += count;
}

void VolumeShape::applyGain (juce::AudioBuffer<float>& buffer, int start, int count, const float* gain) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch, start);
        if (bandLimited)
        {
            // Only the band is shaped; everything outside it passes unchanged.
            auto& filter = bandFilters[(size_t) juce::jmin (ch, 1)];
            for (int j = 0; j < count; ++j)
                samples[j] += (gain[j] - 1.0f) * blockMix.at (start + j, blockLength) * filter.process (samples[j]);
        }
        else
        {
            for (int j = 0; j < count; ++j)
            {
                const float m = blockMix.at (start + j, blockLength);
                // A crossfade between dry and shaped: at a mix of 0.5 and a gain of 0.2, the
                // factor is 0.6.
                samples[j] = samples[j] * (1.0f - m) + gain[j] * samples[j] * m;
            }
        }
    }
}
