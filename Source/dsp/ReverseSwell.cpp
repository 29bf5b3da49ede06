#include "dsp/ReverseSwell.h"

#include "curves/CurveModel.h"
#include "dsp/EventFilter.h"
#include "dsp/RandomDraws.h"
#include "dsp/VectorDispatch.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float twoPi = 6.2831855f;
constexpr float minimumMix = 0.0001f;
constexpr double maxEventSeconds = 2.0;
constexpr double segmentMs = 60.0;

constexpr float initialCombFeedback = 0.9125f;
constexpr float combDamping = 0.215f;

// The event stays full-band unless the target band is narrower than this.
constexpr float fullBandLowHz = 25.0f;
constexpr float fullBandHighHz = 19000.0f;

constexpr float colourOffBelow = 0.01f;
constexpr double logDarkCutoff = 5.2983173665480363; // ln 200 Hz
constexpr double logOpenCutoff = 9.7981270368783022; // ln 18000 Hz
constexpr double openCutoffHz = 18000.0;

constexpr float sweepThreshold = 0.0001f;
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

/** A choice value truncated to an index and clamped to [0, lastIndex]. Clamping before the cast keeps
    the conversion defined for any value; the result is the same as truncating first. */
int choiceIndex (float raw, int lastIndex) noexcept { return static_cast<int> (juce::jlimit (0.0f, static_cast<float> (lastIndex), raw)); }

constexpr int lastBin = ReverseSwell::numBins - 1;

/** Where bin k of a spectrum stretched by `ratio` reads the original: k / ratio. Returns how many
    bins read inside the original; the positions rise with k, so those come first. */
int stretchPositions (float ratio, ReverseSwell::Spectrum& positions) noexcept
{
    for (int k = 0; k < ReverseSwell::numBins; ++k)
        positions[(size_t) k] = static_cast<float> (k) / ratio;
    const auto firstOutside = std::partition_point (positions.begin(), positions.end(), [] (float p) { return p <= static_cast<float> (lastBin); });
    return static_cast<int> (firstOutside - positions.begin());
}

/** The spectrum stretched by `ratio`: bin k takes the magnitude at bin k / ratio, linearly
    interpolated, or silence where that lies past the last bin. */
void resampleSpectrum (const ReverseSwell::Spectrum& source, float ratio, ReverseSwell::Spectrum& destination) noexcept
{
    // The positions are held in `destination` until read.
    const int inside = stretchPositions (ratio, destination);
    DspMath::readLinear (source.data(), lastBin, destination.data(), destination.data(), inside);
    std::fill (destination.begin() + inside, destination.end(), 0.0f);
}

/** A sum of squares in double, built up piece by piece as samples become final. Sixteen interleaved
    partial sums let the additions overlap (and vectorise) instead of each waiting for the one before;
    samples go in by groups of sixteen, and the few left over at the very end one by one after the
    partial sums are combined. */
class SquareSum
{
public:
    static constexpr int lanes = 16;

    /** Adds the next `count` samples: a multiple of sixteen, except for the last piece. */
    void add (const float* samples, int count) noexcept
    {
        jassert (leftOver == 0);
        int i = 0;
        for (; i + lanes <= count; i += lanes)
            for (size_t j = 0; j < partial.size(); ++j)
            {
                const double x = samples[i + (int) j];
                partial[j] += x * x;
            }
        for (; i < count; ++i)
            last[(size_t) leftOver++] = samples[i];
    }

    double total() const noexcept
    {
        // Pairwise, so the combining adds overlap too.
        std::array<double, lanes> sums = partial;
        for (size_t width = sums.size() / 2; width > 0; width /= 2)
            for (size_t j = 0; j < width; ++j)
                sums[j] += sums[j + width];
        double sum = sums[0];
        for (int i = 0; i < leftOver; ++i)
        {
            const double x = last[(size_t) i];
            sum += x * x;
        }
        return sum;
    }

private:
    std::array<double, lanes> partial {};
    std::array<float, lanes - 1> last {};
    int leftOver = 0;
};

double sumOfSquares (const float* samples, int count) noexcept
{
    SquareSum sum;
    sum.add (samples, count);
    return sum.total();
}

float lowpassCoefficient (double cutoffHz, double sampleRate) noexcept
{
    return DspMath::onePoleCoefficient (std::min (std::max (5.0, cutoffHz), 0.49 * sampleRate), sampleRate);
}
} // namespace

void ReverseSwell::prepare (double newSampleRate, int channels)
{
    sampleRate = newSampleRate;
    numChannels = channels < 2 ? 1 : 2;

    reverb.prepare (sampleRate, numChannels);
    reverb.setFeedback (initialCombFeedback);
    reverb.setDamping (combDamping);

    for (int i = 0; i < fftSize; ++i)
    {
        analysisWindow[(size_t) i] = 0.5f - 0.5f * std::cos (static_cast<float> (i) * twoPi / static_cast<float> (fftSize - 1));
        // A power of two: frame x synthesisWindow rounds exactly as frame / fftSize x analysisWindow.
        synthesisWindow[(size_t) i] = analysisWindow[(size_t) i] / static_cast<float> (fftSize);
    }
    for (int j = 0; j < phaseTableSize; ++j)
    {
        const float theta = static_cast<float> (j) * twoPi * (1.0f / static_cast<float> (phaseTableSize));
        phaseCos[(size_t) j] = std::cos (theta);
        phaseSin[(size_t) j] = std::sin (theta);
    }
    for (auto& spectrum : captureSpectra)
        spectrum.fill (0.0f);

    eventCapacity = DspMath::nearest (maxEventSeconds * sampleRate);
    for (auto& event : events)
    {
        event.capacity = eventCapacity;
        for (auto& channel : event.samples)
            channel.assign ((size_t) eventCapacity, 0.0f);
    }
    for (auto& channel : captureBuffers)
        channel.assign ((size_t) eventCapacity, 0.0f);
    for (auto& channel : reverbOutput)
        channel.assign ((size_t) eventCapacity, 0.0f);
    for (auto& map : readMaps)
        map.assign ((size_t) eventCapacity, 0.0f);
    envelopeValues.assign ((size_t) eventCapacity, 0.0f);

    reset();
}

void ReverseSwell::reset() noexcept
{
    for (auto& event : events)
    {
        event.makeIdle();
        event.length = 0;
        event.position = 0;
    }
    reverb.clear();
    mix.reset();
}

void ReverseSwell::updateSettings (const ReverseSwellSettings& settings, const HeldNotes& heldNotes) noexcept
{
    lengthMs = juce::jlimit (100.0f, 1400.0f, settings.lengthMs);
    reverbAmount = juce::jlimit (0.0f, 1.0f, settings.reverb);
    reverb.setFeedback (0.7f + 0.25f * (0.6f + 0.35f * reverbAmount));

    mix.setTarget (juce::jlimit (0.0f, 1.0f, settings.mix));
    enabled = settings.enabled;
    triggerControls = { juce::jlimit (0.0f, 1.0f, settings.trigger.probability), juce::jlimit (0.0f, 1.0f, settings.trigger.mutation),
                        juce::jlimit (0.0f, 1.0f, settings.trigger.dynamics) };
    targetLoHz = settings.loHz;
    targetHiHz = settings.hiHz;
    mode = settings.mode > 0.5f ? spectralEngine : reverbEngine;
    colour = juce::jlimit (0.0f, 1.0f, settings.colour);
    direction = choiceIndex (settings.direction, directionBoth);
    pitchSemitones = juce::jlimit (-24.0f, 24.0f, settings.pitch);

    // Truncated without clamping to the list: any index outside it falls back to unison.
    updateChord (static_cast<int> (juce::jlimit (-1.0f, 9.0f, settings.harmony)), heldNotes);

    const int chosenTemplate = choiceIndex (settings.templateChoice, curveTemplateCount (CurveKind::swell) - 1);
    if (chosenTemplate != templateIndex)
    {
        renderCurveTemplate (CurveKind::swell, chosenTemplate, envelopeTable);
        templateIndex = chosenTemplate;
    }
}

void ReverseSwell::updateChord (int harmonyIndex, const HeldNotes& heldNotes) noexcept
{
    if (harmonyIndex == playedChordIndex)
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

    const bool listed = harmonyIndex >= 1 && harmonyIndex < (int) harmonyChords.size();
    const auto& chord = harmonyChords[(size_t) (listed ? harmonyIndex : 0)];
    numChordVoices = chord.voices;
    std::copy (chord.offsets.begin(), chord.offsets.begin() + chord.voices, chordOffsets.begin());
}

void ReverseSwell::trigger (int offset, int latency, const LookaheadBuffer& lookahead, int blockLength, const OnsetRecord& onset) noexcept
{
    if (! enabled || mix.targetLevel() < minimumMix)
        return;

    const auto values = computeTriggerValues (onset, triggerControls, random);
    if (! values.fires)
        return;

    buildEvents (direction != directionAfter, direction != directionBefore, offset, latency, lookahead, blockLength, values.lengthScale,
                 values.depth);
}

int ReverseSwell::eventLength (bool isTail, int latency, float lengthScale) const noexcept
{
    int length = DspMath::nearest (static_cast<double> (lengthScale) * (static_cast<double> (lengthMs) * sampleRate * 0.001));
    if (length <= 0)
        length = 1;
    else
        length = std::min (length, static_cast<int> (maxEventSeconds * sampleRate));

    // A riser never outlasts the look-ahead: it has to end on a hit that is only `latency` away.
    return isTail ? length : std::min (length, std::max (latency, 1));
}

int ReverseSwell::segmentLengthFor (int length, int segmentGap, int ringLength) const noexcept
{
    const int segmentLength = std::min (DspMath::millisecondsToSamples (segmentMs, sampleRate), length);
    // At very high rates 60 ms plus the look-ahead can exceed the ring; the segment then stops at the
    // oldest sample the ring holds instead of wrapping round into the newest audio.
    return std::min (segmentLength, std::max (0, ringLength - segmentGap));
}

int ReverseSwell::chooseSlot() const noexcept
{
    for (int slot = 0; slot < maxEvents; ++slot)
        if (events[(size_t) slot].isIdle())
            return slot;

    // Steal the event with the most left to play (or the latest start); the lower index wins ties.
    int chosen = 0;
    int mostRemaining = -1;
    for (int slot = 0; slot < maxEvents; ++slot)
    {
        const auto& event = events[(size_t) slot];
        const int remaining = event.active ? event.length - event.position : event.startDelay;
        if (remaining > mostRemaining)
        {
            mostRemaining = remaining;
            chosen = slot;
        }
    }
    return chosen;
}

void ReverseSwell::captureSegment (const LookaheadBuffer& lookahead, int segmentLength, int segmentGap) noexcept
{
    if (segmentLength <= 0)
        return;

    const int ringLength = lookahead.length();
    const int ringChannels = lookahead.buffer.getNumChannels();
    const int back = segmentLength + segmentGap;
    const int first = ((lookahead.writePos - back) % ringLength + ringLength) % ringLength;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* capture = captureBuffers[(size_t) ch].data();
        if (ch >= ringChannels)
        {
            std::fill (capture, capture + segmentLength, 0.0f);
            continue;
        }

        const auto* ring = lookahead.buffer.getReadPointer (ch);
        int index = first;
        for (int i = 0; i < segmentLength; ++i)
        {
            capture[i] = ring[index];
            if (++index == ringLength)
                index = 0;
        }
    }
}

float ReverseSwell::segmentLevel (int segmentLength) const noexcept
{
    const int count = numChannels * segmentLength;
    if (count <= 0)
        return 0.0f;

    double sum = 0.0;
    for (int ch = 0; ch < numChannels; ++ch)
        sum += sumOfSquares (captureBuffers[(size_t) ch].data(), segmentLength);
    return static_cast<float> (std::sqrt (sum / count));
}

void ReverseSwell::buildEvents (bool riser, bool tail, int offset, int latency, const LookaheadBuffer& lookahead, int blockLength,
                                float lengthScale, float depth) noexcept
{
    if (eventCapacity <= 0)
        return; // not prepared: there is nowhere to render into

    const int segmentGap = std::max (0, offset + latency - blockLength); // between the segment's end and this block
    const int longestLength = eventLength (tail, latency, lengthScale);  // a riser is never longer than its tail

    std::array<BuiltEvent, 2> built;
    int builtCount = 0;
    int capturedSegment = -1; // the segment length in the capture buffers
    int reverbRendered = 0;   // how much of that segment's reverb render the engine buffers hold
    bool mapsBuilt = false;

    for (const bool isTail : { false, true })
    {
        if (! (isTail ? tail : riser))
            continue;

        const int requestedLength = eventLength (isTail, latency, lengthScale);
        const int segmentLength = segmentLengthFor (requestedLength, segmentGap, lookahead.length());

        auto& event = events[(size_t) chooseSlot()];
        event.active = false;
        event.position = 0;
        event.length = std::min (event.capacity, requestedLength);
        const int length = event.length;

        if (segmentLength != capturedSegment)
        {
            captureSegment (lookahead, segmentLength, segmentGap);
            capturedSegment = segmentLength;
            reverbRendered = 0;
            if (mode == spectralEngine)
                analyseSegment (segmentLength);
        }

        if (mode == reverbEngine)
        {
            engineGains = { 1.0f, 1.0f };
            // The reverb's output depends only on the segment, so the render made for the longer tail
            // serves the riser too.
            if (reverbRendered < length)
            {
                reverbRendered = std::max (length, std::min (longestLength, eventCapacity));
                renderReverb (reverbRendered, segmentLength);
            }
            if (pitchSemitones != 0.0f)
            {
                // Both maps of the hit at once, when the first event is built.
                if (! mapsBuilt)
                {
                    const auto mapLength = [&] (bool forTail) { return std::min (eventCapacity, eventLength (forTail, latency, lengthScale)); };
                    buildReadMaps (riser ? mapLength (false) : 0, tail ? mapLength (true) : 0);
                    mapsBuilt = true;
                }
                readThroughMap (event, readMaps[isTail ? 1 : 0].data());
            }
        }
        else
        {
            // A riser sweeps up into the hit's true pitch, a tail away from it.
            renderSpectral (event, segmentLevel (segmentLength), isTail ? 0.0f : -pitchSemitones, isTail ? pitchSemitones : 0.0f);
        }

        fillEnvelope (length, isTail);
        for (int ch = 0; ch < numChannels; ++ch)
            shapeChannel (ch, event, isTail, depth);

        // The hit reaches the delayed output offset + latency samples after this block's start.
        event.startDelay = isTail ? std::max (0, offset + latency) : std::max (0, offset + latency - length);
        ++eventsBuilt;

        // With every slot busy, a tail may take its own riser's slot; the riser is then gone.
        if (builtCount == 1 && built[0].event == &event)
            builtCount = 0;
        built[(size_t) builtCount++] = { &event, isTail };
    }

    filterEvents (built, builtCount);
}

VESK_VECTOR_CLONES void ReverseSwell::renderReverb (int length, int segmentLength) noexcept
{
    // The segment backwards, then silence while the reverb decays; every event starts from a clear reverb.
    reverb.clear();
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* segment = captureBuffers[(size_t) ch].data();
        auto* output = reverbOutput[(size_t) ch].data();
        if (ch >= reverb.getNumChannels())
        {
            std::fill (output, output + length, 0.0f);
            continue;
        }

        std::reverse_copy (segment, segment + segmentLength, output);
        std::fill (output + segmentLength, output + length, 0.0f);
    }
    reverb.processBlock ({ reverbOutput[0].data(), reverbOutput[1].data() }, length);
}

VESK_VECTOR_CLONES void ReverseSwell::buildReadMaps (int riserLength, int tailLength) noexcept
{
    // The map's step is the playback speed: a riser reaches speed 1 (true pitch) on the hit, starting
    // near 2^(-p/12); a tail starts at speed 1 and ends at 2^(p/12). Each position is the sum of the
    // steps from the hit's side of the event, never past the last sample. (At pitch 0 every step is
    // exactly 1 and shaping reads the reverb output directly, without a map.) A length of 0 leaves
    // that map alone.
    const float p = pitchSemitones;
    const auto spanOf = [] (int length) { return static_cast<float> (std::max (length - 1, 1)); };
    auto* riserMap = readMaps[0].data();
    auto* tailMap = readMaps[1].data();

    // The steps first, then their running sums, then the limit: the sums wait for each other, the
    // steps and the limit do not. The steps are positive, so the sums only grow, and a sum limited
    // on the way equals the unlimited sum limited afterwards.
    if (riserLength > 0)
    {
        const float span = spanOf (riserLength);
        for (int i = riserLength - 2; i >= 0; --i)
            riserMap[i] = DspMath::exp2 ((static_cast<float> (i + 1) / span * p - p) / 12.0f);
        riserMap[riserLength - 1] = 0.0f;
    }
    if (tailLength > 0)
    {
        const float span = spanOf (tailLength);
        for (int i = 1; i < tailLength; ++i)
            tailMap[i] = DspMath::exp2 ((static_cast<float> (i) / span * p) / 12.0f);
        tailMap[0] = 0.0f;
    }

    // The two sums side by side (the riser's from its end backwards, the tail's from its start), so
    // that each one's additions overlap the other's.
    const int riserSteps = std::max (riserLength - 1, 0);
    const int tailSteps = std::max (tailLength - 1, 0);
    float riserSum = 0.0f, tailSum = 0.0f;
    for (int k = 0; k < std::max (riserSteps, tailSteps); ++k)
    {
        if (k < riserSteps)
            riserMap[riserLength - 2 - k] = riserSum = riserSum + riserMap[riserLength - 2 - k];
        if (k < tailSteps)
            tailMap[k + 1] = tailSum = tailSum + tailMap[k + 1];
    }

    for (const auto& [map, length] : { std::pair { riserMap, riserLength }, std::pair { tailMap, tailLength } })
        for (int i = 0; i < length; ++i)
            map[i] = std::min (map[i], static_cast<float> (length - 1));
}

VESK_VECTOR_CLONES void ReverseSwell::readThroughMap (SwellEvent& event, const float* map) const noexcept
{
    // Both channels at the same positions.
    const int last = event.length - 1;
    if (numChannels == 2)
        DspMath::readLinear<2> ({ reverbOutput[0].data(), reverbOutput[1].data() }, last, map,
                                { event.samples[0].data(), event.samples[1].data() }, event.length);
    else
        DspMath::readLinear (reverbOutput[0].data(), last, map, event.samples[0].data(), event.length);
}

void ReverseSwell::analyseSegment (int segmentLength) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        analyseChannel (ch, segmentLength);
        stackChord (ch);
    }
}

void ReverseSwell::renderSpectral (SwellEvent& event, float level, float startSemitones, float endSemitones) noexcept
{
    // The event's own channels hold the output until it is shaped in place.
    const auto energies = synthesise (event, startSemitones, endSemitones);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float rms = static_cast<float> (std::sqrt (energies[(size_t) ch] / event.length));
        engineGains[(size_t) ch] = rms > 1e-9f ? level / rms : 0.0f;
    }
}

void ReverseSwell::analyseChannel (int channel, int segmentLength) noexcept
{
    // The oldest 2048 samples of the segment (or all of it) under the start of the window.
    float* frame = fft.input();
    const int analysed = std::min (segmentLength, fftSize);
    juce::FloatVectorOperations::multiply (frame, captureBuffers[(size_t) channel].data(), analysisWindow.data(), analysed);
    std::fill (frame + analysed, frame + fftSize, 0.0f);
    fft.forward (bins.data());

    auto& magnitudes = captureSpectra[(size_t) channel];
    for (int k = 0; k < numBins; ++k)
        magnitudes[(size_t) k] = DspMath::magnitude (bins[(size_t) k]);
}

void ReverseSwell::stackChord (int channel) noexcept
{
    // A ratio above 1 stretches the spectrum upwards; below 1 it compresses it and leaves the top empty.
    const auto& source = captureSpectra[(size_t) channel];
    auto& chord = chordSpectra[(size_t) channel];
    chord.fill (0.0f);
    Spectrum voice;
    for (int v = 0; v < numChordVoices; ++v)
    {
        resampleSpectrum (source, std::exp2 (chordOffsets[(size_t) v] / 12.0f), voice);
        for (int k = 0; k < numBins; ++k)
            chord[(size_t) k] += voice[(size_t) k];
    }
}

template <typename MagnitudeOfBin>
void ReverseSwell::drawFrame (juce::Random& phaseRandom, MagnitudeOfBin magnitudeOf, int audibleBins) noexcept
{
    // A random phase for every bin, 0 and the last included: the top 12 bits of a draw each. Bins from
    // `audibleBins` on are silent, so their draws are skipped rather than made.
    RandomDraws::forEachTopBits (phaseRandom, phaseTableBits, audibleBins, [&] (int k, int phase) {
        const float magnitude = magnitudeOf (k);
        frameRe[(size_t) k] = magnitude * phaseCos[(size_t) phase];
        frameIm[(size_t) k] = magnitude * phaseSin[(size_t) phase];
    });
    RandomDraws::skip (phaseRandom, numBins - audibleBins);
    std::fill (frameRe.begin() + audibleBins, frameRe.end(), 0.0f);
    std::fill (frameIm.begin() + audibleBins, frameIm.end(), 0.0f);

    // A real frame without DC whose Nyquist bin has zero phase.
    frameRe[0] = frameIm[0] = 0.0f;
    frameRe[(size_t) hopSize] = audibleBins > hopSize ? magnitudeOf (hopSize) : 0.0f;
    frameIm[(size_t) hopSize] = 0.0f;
}

VESK_VECTOR_CLONES std::array<double, 2> ReverseSwell::synthesise (SwellEvent& event, float startSemitones, float endSemitones) noexcept
{
    const int length = event.length;
    const bool sweeping = std::abs (startSemitones) > sweepThreshold || std::abs (endSemitones) > sweepThreshold;
    const float sweepSpan = static_cast<float> (std::max (length - 1, 1));
    std::array<SquareSum, 2> energies;

    // Every frame draws a phase for each bin, and all of channel 0's frames draw before channel 1's.
    // Channel 1 draws from a copy of the generator moved on past channel 0's draws, so the channels
    // can go through frame by frame together and share each frame's stretch.
    const int hops = (length + hopSize - 1) / hopSize;
    std::array<juce::Random, 2> channelRandom { random, random };
    RandomDraws::skip (channelRandom[1], hops * numBins);

    for (int hop = 0; hop < length; hop += hopSize)
    {
        // The pitch is constant within a frame and steps once per hop; a swept frame reads the chord
        // stretched as resampleSpectrum stretches it, bin by bin as the phases are drawn.
        int inside = numBins;
        if (sweeping)
        {
            const float semitones = startSemitones + (static_cast<float> (hop) / sweepSpan) * (endSemitones - startSemitones);
            inside = stretchPositions (std::exp2 (semitones / 12.0f), sweptPositions);
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto& chord = chordSpectra[(size_t) ch];
            if (sweeping)
                drawFrame (channelRandom[(size_t) ch], [&] (int k) { return DspMath::readLinearAt (chord.data(), lastBin, sweptPositions[(size_t) k]); }, inside);
            else
                drawFrame (channelRandom[(size_t) ch], [&] (int k) { return chord[(size_t) k]; }, numBins);
            fft.inverse (frameRe.data(), frameIm.data());

            // Overlap-add: the frame's first half adds to the previous frame's second half, its second
            // half (the first frame: all of it) is new.
            float* output = event.samples[(size_t) ch].data();
            const float* frame = fft.output();
            const int count = std::min (fftSize, length - hop);
            const int overlapping = hop == 0 ? 0 : std::min (hopSize, count);
            for (int j = 0; j < overlapping; ++j)
                output[hop + j] += frame[j] * synthesisWindow[(size_t) j];
            for (int j = overlapping; j < count; ++j)
                output[hop + j] = frame[j] * synthesisWindow[(size_t) j];

            // No later frame reaches back before the next hop.
            const int finalEnd = hop + hopSize < length ? hop + hopSize : length;
            energies[(size_t) ch].add (output + hop, finalEnd - hop);
        }
    }

    random = channelRandom[(size_t) numChannels - 1];
    return { energies[0].total(), energies[1].total() };
}


VESK_VECTOR_CLONES void ReverseSwell::fillEnvelope (int length, bool isTail) noexcept
{
    // The table positions first, then the table read at them. A tail reads the envelope backwards,
    // so a rising curve becomes a decay out of the hit; either way the positions only move one way.
    constexpr int lastEntry = curveTableSize - 1;
    const float span = static_cast<float> (std::max (length - 1, 1));
    auto* envelope = envelopeValues.data();
    for (int i = 0; i < length; ++i)
    {
        const float progress = static_cast<float> (i) / span;
        envelope[i] = (isTail ? 1.0f - progress : progress) * static_cast<float> (lastEntry);
    }
    DspMath::readLinearMonotonic (envelopeTable.data(), lastEntry, envelope, envelope, length);
}

VESK_VECTOR_CLONES void ReverseSwell::shapeChannel (int channel, SwellEvent& event, bool isTail, float depth) const noexcept
{
    const int length = event.length;
    const auto* rendered = reverbOutput[(size_t) channel].data();
    const auto* envelope = envelopeValues.data();
    auto* output = event.samples[(size_t) channel].data();

    // The Spectral engine's output is already in the event. The Reverb engine's is read through the
    // map (already done, into the event), whose positions all lie within the rendered length; at
    // pitch 0 the map steps one sample at a time, so a tail reads the reverb output as it stands and
    // a riser reads it backwards. Shaping works in place where the source is the event itself.
    const float* source = output;
    if (mode == reverbEngine && pitchSemitones == 0.0f)
    {
        if (isTail)
            source = rendered;
        else
            std::reverse_copy (rendered, rendered + length, output);
    }

    // The Spectral engine's output is levelled to the segment, then faded in and out over its first
    // and last `fade` samples; the Reverb engine's gain is 1 and it has no fades.
    const float gain = engineGains[(size_t) channel];
    const int fade = mode == spectralEngine ? std::min (length / 8, maxFadeSamples) : 0;
    for (int i = 0; i < fade; ++i)
    {
        const float ramp = static_cast<float> (i) / static_cast<float> (fade);
        output[i] = source[i] * gain * ramp * envelope[i] * depth;
        const int fromEnd = length - 1 - i;
        output[fromEnd] = source[fromEnd] * gain * ramp * envelope[fromEnd] * depth;
    }
    for (int i = fade; i < length - fade; ++i)
        output[i] = source[i] * gain * envelope[i] * depth;
}

VESK_VECTOR_CLONES void ReverseSwell::filterEvents (const std::array<BuiltEvent, 2>& built, int count) const noexcept
{
    EventFilter filter;

    // The band between two one-pole lowpasses.
    const float lo = std::min (targetLoHz, targetHiHz);
    const float hi = std::max (targetLoHz, targetHiHz);
    filter.banded = lo > fullBandLowHz || hi < fullBandHighHz;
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

    // Unused lanes share the first channel's samples with a length of 0.
    std::array<EventFilter::Lane, EventFilter::maxLanes> lanes;
    lanes.fill ({ count > 0 ? built[0].event->samples[0].data() : nullptr, 0, false });
    for (int e = 0; e < count; ++e)
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto& b = built[(size_t) e];
            lanes[(size_t) (e * numChannels + ch)] = { b.event->samples[(size_t) ch].data(), b.event->length, b.isTail };
        }
    filter.run (lanes);
}

void ReverseSwell::mixEvents (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const auto level = mix.advance (numSamples);
    if (! enabled || (level.start < minimumMix && level.end < minimumMix))
    {
        // Playing events are cut; pending ones keep their place in time.
        for (auto& event : events)
        {
            if (event.active)
                event.makeIdle();
            else if (! event.isIdle())
                event.startDelay = std::max (0, event.startDelay - numSamples);
        }
        return;
    }

    const int channels = std::min (buffer.getNumChannels(), numChannels);
    for (auto& event : events)
    {
        if (event.isIdle())
            continue;
        if (! event.active && event.startDelay >= numSamples)
        {
            event.startDelay -= numSamples;
            continue;
        }

        event.active = true;
        const int start = std::max (0, event.startDelay);
        event.startDelay = 0;
        const int count = std::max (0, std::min (numSamples - start, event.length - event.position));
        if (count > 0)
            for (int ch = 0; ch < channels; ++ch)
                buffer.addFromWithRamp (ch, start, event.samples[(size_t) ch].data() + event.position, count, level.at (start, numSamples),
                                        level.at (start + count, numSamples));

        event.position += count;
        if (event.position >= event.length)
            event.makeIdle();
    }
}
