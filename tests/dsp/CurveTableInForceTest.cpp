// Which table each module plays: one handed over (tagged with the template it stands for, or not)
// or its template choice's formula. Both modules keep a table by the same rules, so every case runs
// on both.
#include "dsp/swell/ReverseSwell.h"
#include "dsp/VolumeShape.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr int untagged = CurveTableHandover::noTemplate;

/** The Volume Shape as the processor drives its curve: tables handed over, settings once per block. */
struct ShapeModule
{
    static constexpr CurveKind kind = CurveKind::shape;
    static constexpr const char* name = "shape";

    ShapeModule() { module.prepare (48000.0); }

    void handOver (const CurveTable& table, int templateIndex)
    {
        CurveTableHandover::Published published;
        published.table = table;
        published.templateIndex = templateIndex;
        module.applyPublishedTable (published);
    }

    void runBlock (int choice)
    {
        settings.set<ShapeParameters::templateChoice> ((float) choice);
        module.updateSettings (settings);
    }

    const CurveTable& table() const { return module.envelopeTable(); }

    VolumeShape module;
    ParameterSnapshot settings;
};

/** The same for the Reverse Swell. */
struct SwellModule
{
    static constexpr CurveKind kind = CurveKind::swell;
    static constexpr const char* name = "swell";

    SwellModule() { module->prepare (48000.0, 2); }

    void handOver (const CurveTable& table, int templateIndex)
    {
        CurveTableHandover::Published published;
        published.table = table;
        published.templateIndex = templateIndex;
        module->applyPublishedTable (published);
    }

    void runBlock (int choice)
    {
        settings.set<SwellParameters::templateChoice> ((float) choice);
        module->updateSettings (settings, heldNotes);
    }

    const CurveTable& table() const { return module->envelopeTable(); }

    std::unique_ptr<ReverseSwell> module = std::make_unique<ReverseSwell>();
    ParameterSnapshot settings;
    HeldNotes heldNotes {};
};

CurveTable formulaOf (CurveKind kind, int templateIndex)
{
    CurveTable table;
    renderCurveTemplate (kind, templateIndex, table);
    return table;
}

/** A drawn curve, within both modules' ranges and unlike every template. */
CurveTable drawnTable()
{
    CurveTable table;
    for (int i = 0; i < curveTableSize; ++i)
        table[(size_t) i] = 0.3f + 0.4f * (float) ((i * 37) % 101) / 100.0f;
    return table;
}

template <typename Module>
class CurveTableInForce : public ::testing::Test
{
};

using BothModules = ::testing::Types<ShapeModule, SwellModule>;
TYPED_TEST_SUITE (CurveTableInForce, BothModules);
} // namespace

TYPED_TEST (CurveTableInForce, AHandedOverTableStaysUntilItsTemplateChoiceIsLeft)
{
    struct Case
    {
        const char* what;
        int choiceBefore; // applied in the blocks before the hand-over
        int tag;          // the template the table stands for, or untagged
        int choiceAfter;  // the choice in the blocks after it
        bool kept;        // else the formula of choiceAfter plays
    };
    const Case cases[] = {
        { "tagged with the choice in force", 2, 2, 2, true },
        { "tagged with the choice the same block brings (a restore before the first block)", 0, 3, 3, true },
        { "tagged, then another choice", 0, 3, 4, false },
        { "tagged with a template that is not the choice", 2, 3, 2, false },
        { "untagged, the choice unchanged", 2, untagged, 2, true },
        { "untagged, then another choice", 2, untagged, 5, false },
    };

    const auto drawn = drawnTable();
    for (const auto& c : cases)
    {
        TypeParam module;
        for (int block = 0; block < 2; ++block)
            module.runBlock (c.choiceBefore);
        ASSERT_EQ (module.table(), formulaOf (TypeParam::kind, c.choiceBefore)) << TypeParam::name << ", " << c.what;

        module.handOver (drawn, c.tag);
        for (int block = 0; block < 3; ++block)
        {
            module.runBlock (c.choiceAfter);
            EXPECT_EQ (module.table(), c.kept ? drawn : formulaOf (TypeParam::kind, c.choiceAfter))
                << TypeParam::name << ", " << c.what << ", block " << block;
        }

        if (c.kept)
        {
            // A kept table gives way as soon as another template is chosen.
            const int other = c.choiceAfter == 1 ? 2 : 1;
            module.runBlock (other);
            EXPECT_EQ (module.table(), formulaOf (TypeParam::kind, other)) << TypeParam::name << ", " << c.what << ", then template " << other;
        }
    }
}

TYPED_TEST (CurveTableInForce, EveryNewChoiceRendersItsFormulaAtTheBlock)
{
    const int count = curveTemplateCount (TypeParam::kind);
    TypeParam module;
    for (int from = 0; from < count; ++from)
        for (int to = 0; to < count; ++to)
        {
            if (from == to)
                continue;
            module.runBlock (from);
            module.handOver (drawnTable(), untagged);
            module.runBlock (to);
            EXPECT_EQ (module.table(), formulaOf (TypeParam::kind, to)) << TypeParam::name << ", template " << from << " to " << to;
        }
}

TYPED_TEST (CurveTableInForce, AHandedOverTableReplacesTheFormulaAtOnce)
{
    // Taken between blocks: the next block's check keeps it, and nothing else is needed for it to play.
    TypeParam module;
    module.runBlock (1);
    module.handOver (drawnTable(), untagged);
    EXPECT_EQ (module.table(), drawnTable()) << TypeParam::name;

    auto second = drawnTable();
    second[0] = 0.5f;
    module.handOver (second, untagged);
    module.runBlock (1);
    EXPECT_EQ (module.table(), second) << TypeParam::name << ": the newest table plays";
}
