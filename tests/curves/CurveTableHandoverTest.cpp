#include "curves/CurveTableHandover.h"

#include <gtest/gtest.h>

#include <thread>

TEST (CurveTableHandover, DeliversOnlyTheNewestTableOnce)
{
    CurveTableHandover handover;
    EXPECT_EQ (handover.takeNewest(), nullptr);

    CurveTable a, b;
    a.fill (0.25f);
    b.fill (0.75f);
    handover.publish (a);
    handover.publish (b, 3);
    const auto* published = handover.takeNewest();
    ASSERT_NE (published, nullptr);
    EXPECT_EQ (published->table[100], 0.75f);
    EXPECT_EQ (published->templateIndex, 3);
    EXPECT_EQ (handover.takeNewest(), nullptr);

    handover.publish (a);
    published = handover.takeNewest();
    ASSERT_NE (published, nullptr);
    EXPECT_EQ (published->table[0], 0.25f);
    EXPECT_EQ (published->templateIndex, CurveTableHandover::noTemplate);
}

TEST (CurveTableHandover, TemplateIndexWaitsForTheNextTake)
{
    // A restored curve tagged with its template, then the same curve again from an open editor without
    // one, both before the audio thread's next block: the newest table comes with the template.
    CurveTableHandover handover;
    CurveTable restored, reloaded;
    restored.fill (0.25f);
    reloaded.fill (0.5f);
    handover.publish (restored, 4);
    handover.publish (reloaded);
    const auto* published = handover.takeNewest();
    ASSERT_NE (published, nullptr);
    EXPECT_EQ (published->table[0], 0.5f);
    EXPECT_EQ (published->templateIndex, 4);

    // Once taken, the template is not handed over again.
    handover.publish (restored);
    published = handover.takeNewest();
    ASSERT_NE (published, nullptr);
    EXPECT_EQ (published->templateIndex, CurveTableHandover::noTemplate);

    // A later tag replaces an earlier one that was not taken yet.
    handover.publish (restored, 1);
    handover.publish (reloaded, 2);
    published = handover.takeNewest();
    ASSERT_NE (published, nullptr);
    EXPECT_EQ (published->templateIndex, 2);
}

TEST (CurveTableHandover, ReaderNeverSeesAHalfWrittenTable)
{
    CurveTableHandover handover;
    std::atomic<bool> done { false };
    std::thread writer ([&]
    {
        CurveTable table;
        for (int round = 1; round <= 20000; ++round)
        {
            table.fill ((float) round);
            handover.publish (table);
        }
        done = true;
    });

    int torn = 0, received = 0;
    float last = 0.0f;
    while (! done || received == 0)
        if (const auto* published = handover.takeNewest())
        {
            ++received;
            const float first = published->table[0];
            for (float v : published->table)
                torn += v != first ? 1 : 0;
            EXPECT_GE (first, last); // never older than what was already seen
            last = first;
        }
    writer.join();
    EXPECT_EQ (torn, 0);
    EXPECT_GT (received, 0);
}
