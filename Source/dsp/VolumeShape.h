#pragma once

#include "curves/ModuleEnvelope.h"
#include "dsp/BandFilter.h"
#include "dsp/BlockRamp.h"
#include "dsp/DspMath.h"
#include "dsp/ShapeParameters.h"
#include "dsp/TriggerValues.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

/** Imposes the drawable gain envelope on the output after every hit, in up to 32 overlapping voices. */
class VolumeShape
{
public:
    static constexpr int maxVoices = 32;

    /** One envelope slot: idle (not active, startDelay idleStartDelay), pending (counting down its
        start delay block by block) or active (position counting up to length). */
    struct Voice
    {
        bool active = false;
        int startDelay = DspMath::idleStartDelay; // samples from the start of the next rendered block
        int position = 0;                         // envelope samples already applied
        int length = 0;                           // envelope length in samples, at least 1 once started
        float depth = 1.0f;                       // may exceed 1 through mutation

        bool isIdle() const noexcept { return ! active && startDelay == DspMath::idleStartDelay; }
        void makeIdle() noexcept { *this = Voice {}; }
    };

    void prepare (double newSampleRate);

    /** Every voice idle, filter memories cleared; the next mix is used without a glide. */
    void reset() noexcept;

    /** Takes a table handed over from the message thread. */
    void applyPublishedTable (const CurveTableHandover::Published& published) noexcept { envelope.apply (published); }

    /** Reseeds the probability and mutation draws, for reproducible renders and tests. */
    void setSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    /** Once per block. Re-renders the template formula only when the template choice changed, so a
        drawn curve stays in force until then. */
    void updateSettings (const ParameterSnapshot& parameters) noexcept;

    /** Starts a voice, if the roll passes, where the hit's peak leaves the look-ahead: `latency +
        offset` samples from the next sample to be rendered, `offset` being the peak's place relative
        to that sample (negative once the peak has gone by). */
    void trigger (int offset, int latency, const OnsetRecord& onset) noexcept;

    /** Takes the mix for a block of `blockLength` samples, rendered next in one or more ranges. A
        changed mix glides across the whole block from the one used before. */
    void startBlock (int blockLength) noexcept;

    /** Applies the gain envelope of all voices to `count` samples of the block from `start` on;
        `gainScratch` holds at least `count` floats. A block rendered in consecutive ranges, with
        voices triggered between them, sounds as if every block ended at those points. */
    void render (juce::AudioBuffer<float>& buffer, int start, int count, float* gainScratch) noexcept;

    /** A whole block: startBlock, then render from its first sample. */
    void render (juce::AudioBuffer<float>& buffer, int numSamples, float* gainScratch) noexcept
    {
        startBlock (numSamples);
        render (buffer, 0, numSamples, gainScratch);
    }

    bool isBandLimited() const noexcept { return bandLimited; }

    /** The gain envelope every voice follows, and the template it stands for. */
    const CurveTable& envelopeTable() const noexcept { return envelope.table(); }
    int templateIndex() const noexcept { return envelope.templateIndex(); }
    const Voice& voice (int slot) const noexcept { return voices[(size_t) slot]; }
    /** The random generator's state: two modules in the same state draw the same from here on. */
    juce::int64 randomState() const noexcept { return random.getSeed(); }
    /** Running count of started voices, for reports (64 bits: no session overflows it). */
    std::int64_t voicesStarted() const noexcept { return startedVoices; }

private:
    void advanceSilently (int numSamples) noexcept;
    void renderGain (float* gain, int numSamples) noexcept;
    /** Multiplies the voice's next `count` envelope factors into `gain` and advances it. */
    void applyVoice (Voice& voice, float* gain, int count) noexcept;
    void applyGain (juce::AudioBuffer<float>& buffer, int start, int count, const float* gain) noexcept;

    ModuleEnvelope envelope { CurveKind::shape }; // starts with the first template ("Duck")
    std::array<Voice, maxVoices> voices {};
    std::array<BandFilter, 2> bandFilters {}; // entry 0 serves channel 0, entry 1 every other channel
    juce::Random random;                      // this module's probability and mutation draws
    std::int64_t startedVoices = 0;

    double sampleRate = 48000.0;
    float lengthMs = ShapeParameters::length.defaultValue;
    float intensity = ShapeParameters::intensity.defaultValue;
    BlockRamp mix { ShapeParameters::mix.defaultValue };
    BlockRamp::Glide blockMix;
    int blockLength = 0;
    bool enabled = ShapeParameters::enable.defaultValue;
    TriggerControls triggerControls;
    bool bandLimited = false;
};
