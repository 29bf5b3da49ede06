#pragma once

#include "curves/CurveModel.h"

#include <juce_core/juce_core.h>

#include <atomic>

/** Lock-free hand-over of whole curve tables from the message thread to the audio thread.

    A triple buffer: the writer fills its private slot and publishes it by swapping it with the shared
    slot; the reader swaps the shared slot with its own only when something new was published. The
    audio thread therefore never waits and never sees a half-written table. Writers on different
    threads serialise among themselves; the reader takes no lock. */
class CurveTableHandover
{
public:
    /** A published table, with the template choice it stands for when it comes from a restored state
        or a preset (noTemplate when no hand-over since the last take carried one). */
    struct Published
    {
        CurveTable table {};
        int templateIndex = noTemplate;
    };

    static constexpr int noTemplate = -1;

    /** Writer side (any non-audio thread). The table is in the module's own units. */
    void publish (const CurveTable& moduleTable, int templateIndex = noTemplate) noexcept
    {
        const juce::SpinLock::ScopedLockType writers (writerLock);
        slots[(size_t) writerSlot].table = moduleTable;
        // A template index stays pending until the reader takes a table: an open editor reloading a
        // restored curve hands it over again without one, and must not drop it before the next block.
        if (templateIndex != noTemplate)
            pendingTemplateIndex.store (templateIndex, std::memory_order_relaxed);
        const int previous = shared.exchange (writerSlot | freshFlag, std::memory_order_acq_rel);
        writerSlot = previous & indexMask;
    }

    /** Reader side (audio thread): the newest published table, or nullptr when nothing new arrived
        since the last call. The result stays valid until the next call. */
    const Published* takeNewest() noexcept
    {
        if ((shared.load (std::memory_order_acquire) & freshFlag) == 0)
            return nullptr;

        const int previous = shared.exchange (readerSlot, std::memory_order_acq_rel);
        readerSlot = previous & indexMask;
        auto& slot = slots[(size_t) readerSlot];
        slot.templateIndex = pendingTemplateIndex.exchange (noTemplate, std::memory_order_relaxed);
        return &slot;
    }

private:
    static constexpr int freshFlag = 4;
    static constexpr int indexMask = 3;

    std::array<Published, 3> slots {};
    juce::SpinLock writerLock;
    int writerSlot = 0;
    std::atomic<int> shared { 1 };
    int readerSlot = 2;
    std::atomic<int> pendingTemplateIndex { noTemplate };
};
