#pragma once

#include <juce_core/juce_core.h>

/** The rule by which a full set of voices or event slots makes room: the lowest-numbered idle slot,
    or, with none idle, the slot with the most time left (samples still to play if it is playing,
    its start delay if it is waiting), the lower index winning ties. Slots need `isIdle()`, `active`,
    `length`, `position` and `startDelay`. */
namespace SlotPool
{
template <typename Slots>
int choose (const Slots& slots) noexcept
{
    const int count = (int) slots.size();
    for (int i = 0; i < count; ++i)
        if (slots[(size_t) i].isIdle())
            return i;

    // Usually a hit still in the look-ahead.
    int chosen = 0;
    juce::int64 mostRemaining = -1;
    for (int i = 0; i < count; ++i)
    {
        const auto& slot = slots[(size_t) i];
        const juce::int64 remaining = slot.active ? slot.length - slot.position : slot.startDelay;
        if (remaining > mostRemaining)
        {
            mostRemaining = remaining;
            chosen = i;
        }
    }
    return chosen;
}
} // namespace SlotPool
