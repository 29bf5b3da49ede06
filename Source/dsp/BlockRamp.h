#pragma once

/** A level taken once per block (a mix, the output gain) that glides linearly across the block in
    which it changes, from the level used in the previous block, so that automating it does not click.
    A level that stays put is used exactly as set. */
class BlockRamp
{
public:
    /** One block's glide: `start` on its first sample, reaching `end` one sample past its last. */
    struct Glide
    {
        float start = 0.0f;
        float end = 0.0f;

        bool isSteady() const noexcept { return start == end; }

        /** The level on sample `index` of a block of `length` samples (length > 0); exactly `start`
            while steady. */
        float at (int index, int length) const noexcept { return start + (end - start) / (float) length * (float) index; }
    };

    BlockRamp() = default;
    explicit BlockRamp (float level) noexcept : current (level), target (level) {}

    /** Until the next block with samples, the level set last is used from the first sample on,
        without a glide (after prepare or reset: no block has used a level yet). */
    void reset() noexcept { primed = false; }

    /** The level for the block about to be rendered. */
    void setTarget (float level) noexcept
    {
        if (! primed)
            current = level;
        target = level;
    }

    float targetLevel() const noexcept { return target; }

    /** The glide of a block of `numSamples`; after a block with samples the level rests at the target.
        An empty block plays nothing, so the glide waits for the next one. */
    Glide advance (int numSamples) noexcept
    {
        const Glide glide { current, target };
        if (numSamples > 0)
        {
            current = target;
            primed = true;
        }
        return glide;
    }

private:
    float current = 0.0f;
    float target = 0.0f;
    bool primed = false;
};
