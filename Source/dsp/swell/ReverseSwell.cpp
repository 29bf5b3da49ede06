#include "dsp/swell/ReverseSwell.h"

#include "curves/CurveModel.h"
#include "dsp/swell/SlotPool.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double maxEventSeconds = 2.0;
constexpr double segmentMs = 60.0;

constexpr float initialCombFeedback = 0.9125f;
constexpr float combDamping = 0.215f;

constexpr float colourOffBelow = 0.01f;
constexpr double logDarkCutoff = 5.2983173665480363; // ln 200 Hz
constexpr double logOpenCutoff = 9.7981270368783022; // ln 18000 Hz
constexpr double openCutoffHz = 18000.0;

constexpr int maxFadeSamples = 96;

/** The fixed "rsHarmony" chords, in semitones above the sound itself. */
struct Chord
{
    int voices;
    std::array<float, 3> offsets;
};

constexpr std::array<Chord, 8> harmonyChords { {
    { 1, { 0.0f } },               // Unison
    { 2, { 0.0f, 12.0f } },        // Octave
    { 2, { 0.0f, -12.0f } },       // Octave Down
    { 2, { 0.0f, 7.0f } },         // Fifth
    { 3, { 0.0f, 7.0f, 12.0f } },  // Power
    { 3, { 0.0f, 4.0f, 7.0f } },   // Major
    { 3, { 0.0f, 3.0f, 7.0f } },   // Minor
    { 3, { 0.0f, 12.0f, 24.0f } }, // Octave Stack
} };

constexpr int playedChordIndex = 8;

float lowpassCoefficient (double cutoffHz, double sampleRate) noexcept
{
    return DspMath::onePoleCoefficient (std::min (std::max (5.0, cutoffHz), 0.49 * sampleRate), sampleRate);
}

} // namespace

void ReverseSwell::prepare (double newSampleRate, int channels)
{
    sampleRate = newSampleRate;
    numChannels = channels < 2 ? 1 : 2;
    combFeedback = initialCombFeedback;
    bloom.prepare (numChannels);

    eventCapacity = DspMath::nearest (maxEventSeconds * sampleRate);
    const int segmentCapacity = std::max (1, DspMath::millisecondsToSamples (segmentMs, sampleRate));
    for (int slot = 0; slot < maxEvents; ++slot)
    {
        auto& event = events[(size_t) slot];
        event.capacity = eventCapacity;
        for (auto& channel : event.samples)
            channel.assign ((size_t) eventCapacity, 0.0f);

        auto& pending = work[(size_t) slot];
        for (auto& channel : pending.segment)
            channel.assign ((size_t) segmentCapacity, 0.0f);
        pending.reverb.prepare (sampleRate, numChannels, eventCapacity, combDamping);
    }

    reset();
}

void ReverseSwell::reset() noexcept
{
    for (size_t slot = 0; slot < events.size(); ++slot)
    {
        auto& event = events[slot];
        event.makeIdle();
        event.length = 0;
        event.position = 0;
        event.ready = 0;
        work[slot].engineComplete = true;
    }
    mix.reset();
}

void ReverseSwell::updateSettings (const ParameterSnapshot& parameters, const HeldNotes& heldNotes) noexcept
{
    using namespace SwellParameters;
    lengthMs = length.clamp (parameters.value<length>());
    reverbAmount = reverb.clamp (parameters.value<reverb>());
    combFeedback = 0.7f + 0.25f * (0.6f + 0.35f * reverbAmount);

    mix.setTarget (SwellParameters::mix.clamp (parameters.value<SwellParameters::mix>()));
    enabled = parameters.isOn<enable>();
    triggerControls = TriggerControls::from (parameters);
    targetLoHz = parameters.value<loHz>();
    targetHiHz = parameters.value<hiHz>();
    // Split at one half, unlike the other choices, which truncate.
    mode = parameters.value<SwellParameters::mode>() > 0.5f ? engineSpectral : engineReverb;
    colour = SwellParameters::colour.clamp (parameters.value<SwellParameters::colour>());
    direction = SwellParameters::direction.index (parameters.value<SwellParameters::direction>());
    pitchSemitones = pitch.clamp (parameters.value<pitch>());

    // Not kept within the list: a value outside it falls back to unison.
    harmonyIndex = harmony.indexOr (parameters.value<harmony>(), 0);
    updateChord (harmonyIndex, heldNotes);

    envelope.choose (parameters.index<templateChoice>());
}

void ReverseSwell::takeHeldNotes (const HeldNotes& heldNotes) noexcept
{
    if (harmonyIndex == playedChordIndex)
        updateChord (harmonyIndex, heldNotes);
}

void ReverseSwell::updateChord (int chosenHarmony, const HeldNotes& heldNotes) noexcept
{
    if (chosenHarmony == playedChordIndex)
    {
        // Intervals above the lowest held note; absolute pitch does not matter.
        numChordVoices = 0;
        int root = -1;
        for (int note = 0; note < (int) heldNotes.size() && numChordVoices < maxChordVoices; ++note)
        {
            if (! heldNotes[(size_t) note])
                continue;
            if (root < 0)
                root = note;
            chordOffsets[(size_t) numChordVoices++] = static_cast<float> (note - root);
        }
        if (numChordVoices > 0)
            return;
    }

    const bool listed = chosenHarmony >= 1 && chosenHarmony < (int) harmonyChords.size();
    const auto& chord = harmonyChords[(size_t) (listed ? chosenHarmony : 0)];
    numChordVoices = chord.voices;
    std::copy (chord.offsets.begin(), chord.offsets.begin() + chord.voices, chordOffsets.begin());
}

void ReverseSwell::trigger (int offset, int latency, const LookaheadBuffer& lookahead, const OnsetRecord& onset) noexcept
{
    if (! enabled || mix.targetLevel() < DspMath::silentMix)
        return;

    const auto values = computeTriggerValues (onset, triggerControls, random);
    if (! values.fires)
        return;

    startEvents (direction != directionAfter, direction != directionBefore, offset, latency, lookahead, values.lengthScale, values.depth);
}

int ReverseSwell::eventLength (bool isTail, int offset, int latency, float lengthScale) const noexcept
{
    int length = DspMath::nearest (static_cast<double> (lengthScale) * (static_cast<double> (lengthMs) * sampleRate * 0.001));
    if (length <= 0)
        length = 1;
    else
        length = std::min (length, static_cast<int> (maxEventSeconds * sampleRate));

    // A riser has to end on a hit that plays `latency + offset` samples from now: it cannot be longer.
    return isTail ? length : std::min (length, std::max (latency + std::min (offset, 0), 1));
}

int ReverseSwell::segmentLengthFor (int length, int segmentGap, int ringLength) const noexcept
{
    const int segmentLength = std::min (DspMath::millisecondsToSamples (segmentMs, sampleRate), length);
    // At very high rates 60 ms plus the look-ahead can exceed the ring; the segment then stops at the
    // oldest sample the ring holds instead of wrapping round into the newest audio.
    return std::min (segmentLength, std::max (0, ringLength - segmentGap));
}

void ReverseSwell::captureSegment (const LookaheadBuffer& lookahead, int segmentLength, int segmentGap, PendingSwell& pending) const noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
        lookahead.copyHistory (ch, segmentLength, segmentGap, pending.segment[(size_t) ch].data());
}

EventFilter ReverseSwell::eventFilter() const noexcept
{
    EventFilter filter;

    // The band between two one-pole lowpasses.
    const float lo = std::min (targetLoHz, targetHiHz);
    const float hi = std::max (targetLoHz, targetHiHz);
    filter.banded = DspMath::isBandLimited (lo, hi);
    if (filter.banded)
    {
        filter.bandHigh = lowpassCoefficient (hi, sampleRate);
        filter.bandLow = lowpassCoefficient (lo, sampleRate);
    }

    // 200^colour x 18000^(1 - colour) Hz. The coefficient, not the frequency, moves linearly: a riser
    // opens up to 18 kHz on the hit, a tail starts open and closes.
    filter.coloured = colour > colourOffBelow;
    if (filter.coloured)
    {
        const double darkCutoff = std::exp (colour * logDarkCutoff + (1.0 - colour) * logOpenCutoff);
        filter.colourStart = DspMath::onePoleCoefficient (std::min (darkCutoff, 0.49 * sampleRate), sampleRate);
        filter.colourOpen = DspMath::onePoleCoefficient (std::min (0.49 * sampleRate, openCutoffHz), sampleRate);
    }
    return filter;
}

std::array<float*, 2> ReverseSwell::outputsOf (int slot) noexcept
{
    auto& samples = events[(size_t) slot].samples;
    return { samples[0].data(), samples[numChannels > 1 ? 1 : 0].data() };
}

void ReverseSwell::startEvents (bool riser, bool tail, int offset, int latency, const LookaheadBuffer& lookahead, float lengthScale,
                                float depth) noexcept
{
    if (eventCapacity <= 0)
        return; // not prepared: there is nowhere to render into

    const int segmentGap = std::max (0, latency - offset); // between the segment's end and the ring's write position
    const auto filter = eventFilter();

    for (const bool isTail : { false, true })
    {
        if (! (isTail ? tail : riser))
            continue;

        const int requestedLength = eventLength (isTail, offset, latency, lengthScale);
        const int segmentLength = segmentLengthFor (requestedLength, segmentGap, lookahead.length());

        const int slot = SlotPool::choose (events);
        auto& event = events[(size_t) slot];
        auto& pending = work[(size_t) slot];
        event.active = false;
        event.position = 0;
        event.ready = 0;
        event.length = std::min (event.capacity, requestedLength);
        const int length = event.length;

        captureSegment (lookahead, segmentLength, segmentGap, pending);
        const std::array<const float*, 2> segment { pending.segment[0].data(), pending.segment[1].data() };

        SwellShaper::Settings shaping;
        shaping.isTail = isTail;
        shaping.depth = depth;
        shaping.filter = filter;
        pending.spectral = mode == engineSpectral;
        if (pending.spectral)
        {
            // A riser sweeps up into the hit's true pitch, a tail away from it. The chord is the
            // block's; the phases are the generator's next draws, which it moves past now.
            bloom.begin (pending.spectralRender, segment, segmentLength, chordOffsets.data(), numChordVoices, length,
                         isTail ? 0.0f : -pitchSemitones, isTail ? pitchSemitones : 0.0f, random);
            // The output is levelled to the segment, then faded in and out at its ends.
            shaping.fade = std::min (length / 8, maxFadeSamples);
        }
        else
        {
            pending.reverb.begin (segment, segmentLength, length, isTail, pitchSemitones, combFeedback, outputsOf (slot));
        }
        pending.shaper.begin (shaping, envelope.table(), length, numChannels, outputsOf (slot));
        pending.engineComplete = false;
        pending.workCredit = 0.0;

        // The hit reaches the delayed output offset + latency samples from now.
        event.startDelay = isTail ? std::max (0, offset + latency) : std::max (0, offset + latency - length);
        ++builtEvents;
    }
}

void ReverseSwell::buildEvents (bool riser, bool tail, int offset, int latency, const LookaheadBuffer& lookahead, float lengthScale,
                                float depth) noexcept
{
    startEvents (riser, tail, offset, latency, lookahead, lengthScale, depth);
    finishPendingWork();
}

void ReverseSwell::finishPendingWork() noexcept
{
    for (int slot = 0; slot < maxEvents; ++slot)
        finishWork (slot);
}

void ReverseSwell::finishWork (int slot) noexcept
{
    auto& event = events[(size_t) slot];
    if (event.isIdle())
        return;
    advanceEngine (slot, engineWorkLeft (work[(size_t) slot]));
    shapeUpTo (slot, event.length);
}

int ReverseSwell::engineWorkLeft (const PendingSwell& pending) const noexcept
{
    if (pending.engineComplete)
        return 0;
    return pending.spectral ? pending.spectralRender.workLeft() : pending.reverb.workLeft();
}

void ReverseSwell::advanceEngine (int slot, int units) noexcept
{
    auto& pending = work[(size_t) slot];
    if (pending.engineComplete || units <= 0)
        return;

    const auto outputs = outputsOf (slot);
    if (pending.spectral)
    {
        bloom.synthesise (pending.spectralRender, outputs, units);
        if (pending.spectralRender.isComplete())
            pending.shaper.setGains (bloom.levellingGains (pending.spectralRender));
    }
    else
    {
        pending.reverb.advance (units);
    }
    pending.engineComplete = engineWorkLeft (pending) == 0;
}

void ReverseSwell::shapeUpTo (int slot, int end) noexcept
{
    auto& event = events[(size_t) slot];
    auto& pending = work[(size_t) slot];
    end = std::min (end, event.length);
    if (end <= event.ready)
        return;
    jassert (pending.engineComplete);

    if (! pending.spectral)
        pending.reverb.readUpTo (event.ready, end);
    pending.shaper.shape (event.ready, end);
    event.ready = end;
}

void ReverseSwell::advanceWork (int slot, int count) noexcept
{
    auto& event = events[(size_t) slot];
    if (event.isIdle() || event.ready >= event.length || count <= 0)
        return;

    // The samples that play in this block must be final by its end.
    int needed = 0;
    if (event.active)
        needed = event.position + count;
    else if (event.startDelay < count)
        needed = count - event.startDelay;

    // The engine's work has to be complete by the event's first sample: while that is still ahead,
    // this block takes its share of what is left, in proportion to the time that is left. Shares are
    // fractions of a unit (a Spectral frame is a large one); what a block does not do carries over.
    auto& pending = work[(size_t) slot];
    const int left = engineWorkLeft (pending);
    if (left > 0 && needed > 0)
        advanceEngine (slot, left);
    else if (left > 0)
    {
        pending.workCredit += static_cast<double> (left) * count / (static_cast<double> (event.startDelay) + count);
        const int units = static_cast<int> (pending.workCredit);
        pending.workCredit -= units;
        advanceEngine (slot, units);
    }

    if (needed > 0)
        shapeUpTo (slot, needed);
}

void ReverseSwell::startBlock (int newBlockLength) noexcept
{
    blockMix = mix.advance (newBlockLength);
    blockLength = newBlockLength;
}

void ReverseSwell::mixEvents (juce::AudioBuffer<float>& buffer, int start, int count) noexcept
{
    if (count <= 0)
        return;

    if (! enabled || (blockMix.start < DspMath::silentMix && blockMix.end < DspMath::silentMix))
    {
        // Playing events are cut; pending ones keep their place in time, and their rendering goes on,
        // unless their time comes while the swell is silent: they would otherwise play late, whenever
        // it is heard again.
        for (int slot = 0; slot < maxEvents; ++slot)
        {
            auto& event = events[(size_t) slot];
            if (event.active || (! event.isIdle() && event.startDelay < count))
                event.makeIdle();
            else if (! event.isIdle())
            {
                advanceWork (slot, count);
                event.startDelay -= count;
            }
        }
        return;
    }

    const int channels = std::min (buffer.getNumChannels(), numChannels);
    for (int slot = 0; slot < maxEvents; ++slot)
    {
        auto& event = events[(size_t) slot];
        if (event.isIdle())
            continue;
        advanceWork (slot, count);
        if (! event.active && event.startDelay >= count)
        {
            event.startDelay -= count;
            continue;
        }

        event.active = true;
        const int first = std::max (0, event.startDelay);
        event.startDelay = 0;
        const int played = std::max (0, std::min (count - first, event.length - event.position));
        jassert (event.position + played <= event.ready);
        if (played > 0)
            for (int ch = 0; ch < channels; ++ch)
                buffer.addFromWithRamp (ch, start + first, event.samples[(size_t) ch].data() + event.position, played,
                                        blockMix.at (start + first, blockLength), blockMix.at (start + first + played, blockLength));

        event.position += played;
        if (event.position >= event.length)
            event.makeIdle();
    }
}
