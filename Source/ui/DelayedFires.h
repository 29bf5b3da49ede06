#pragma once

#include <array>
#include <cstddef>

/** Fires of one module waiting to be shown: the onset view draws a fire when the delayed output that
    its level envelope shows reaches the hit, a look-ahead after the detector saw it. Message thread. */
class DelayedFires
{
public:
    /** Enough for a fire on every tick of the longest look-ahead (checked where the ticks are made). */
    static constexpr int capacity = 128;

    /** Queues a fire to be shown at `dueMs`; due times arrive in order. A full queue drops it. */
    void push (double dueMs) noexcept
    {
        if (count == capacity)
            return;
        due[(std::size_t) ((first + count) % capacity)] = dueMs;
        ++count;
    }

    /** Takes every fire due by `nowMs`; true when there was one. */
    bool takeDue (double nowMs) noexcept
    {
        bool any = false;
        while (count > 0 && due[(std::size_t) first] <= nowMs)
        {
            first = (first + 1) % capacity;
            --count;
            any = true;
        }
        return any;
    }

private:
    std::array<double, capacity> due {};
    int first = 0;
    int count = 0;
};
