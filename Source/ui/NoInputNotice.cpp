#include "ui/NoInputNotice.h"

juce::String NoInputNotice::update (std::uint32_t blocksArrived, float inputLevel, double nowMs)
{
    const bool newBlocks = blocksArrived != blocksSeen;
    blocksSeen = blocksArrived;
    // The level stands still while no blocks arrive: only a block since the last look tells of the input.
    const bool quiet = ! newBlocks || inputLevel < QuietSpell::quietestHeard();
    return silence.lasted (quiet, nowMs) >= shownAfterMs ? juce::String (text) : juce::String();
}
