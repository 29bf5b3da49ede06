/*
 * Checks the parameter specifications. A choice spec turns a raw float into a list index, either
 * clamped or with a fallback. A float spec clamps to its range, and a switch counts as on only
 * above one half. Lists of declarations are joined in order and compared by the text of their ids.
 * Most checks are tables of raw input and expected result that include NaN, infinities and values
 * far outside any range.
 */
#include "dsp/ParameterSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

constexpr const char* fiveChoices[] = { "A", "B", "C", "D", "E" };
// Five entries, so the valid indices are 0 to 4.
constexpr ChoiceSpec fiveWay = choiceSpec ("fiveWay", "Five Way", fiveChoices, 1);
// The checks below rely only on the range of 100 to 1400, which clamp holds values to.
constexpr FloatSpec skewed { "skewed", "Skewed", 100.0f, 1400.0f, 1.0f, 0.4f, 500.0f };
constexpr BoolSpec switchSpec { "switch", "Switch", true };
} // namespace

TEST (ParameterSpec, ChoiceIndexKeepsTheValueWithinTheListBeforeTruncating)
{
    EXPECT_EQ (fiveWay.count, 5);
    EXPECT_EQ (fiveWay.lastIndex(), 4);
    struct Case
    {
        float raw;
        int index;
    };
    // index clamps first and then truncates toward zero. So 3.7 gives 3, 4.5 gives 4, -0.5 clamps
    // to 0, and ±3e9 and the infinities land on an end without overflowing an int. NaN falls to 0
    // rather than propagating.
    const Case cases[] = {
        { 0.0f, 0 }, { 0.99f, 0 }, { 1.0f, 1 },     { 3.7f, 3 },     { 4.0f, 4 },      { 4.5f, 4 },  { -0.5f, 0 },
        { -7.0f, 0 }, { 9.0f, 4 }, { 3.0e9f, 4 },  { -3.0e9f, 0 },  { infinity, 4 },       { -infinity, 0 },  { notANumber, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fiveWay.index (c.raw), c.index) << c.raw;
}

TEST (ParameterSpec, ChoiceIndexOrNamesOnlyListedEntries)
{
    struct Case
    {
        float raw;
        int index;
    };
    // indexOr gives the fallback for anything outside [0, 5). So 4.99 truncates to 4, while -0.5
    // is rejected rather than truncated to 0, as are 5.0, NaN and infinity.
    const Case cases[] = {
        { 0.0f, 0 }, { 2.9f, 2 }, { 4.99f, 4 }, { 5.0f, -1 }, { 100.0f, -1 }, { -0.5f, -1 }, { -1.0f, -1 }, { notANumber, -1 }, { infinity, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fiveWay.indexOr (c.raw, -1), c.index) << c.raw;
}

TEST (ParameterSpec, FloatClampLeavesValuesInsideTheRangeUnchanged)
{
    for (const float inside : { 100.0f, 100.00001f, 333.3f, 1399.9999f, 1400.0f })
        EXPECT_EQ (skewed.clamp (inside), inside);
    EXPECT_EQ (skewed.clamp (99.99f), 100.0f);
    EXPECT_EQ (skewed.clamp (-infinity), 100.0f);
    EXPECT_EQ (skewed.clamp (1400.01f), 1400.0f);
    EXPECT_EQ (skewed.clamp (infinity), 1400.0f);
    EXPECT_TRUE (std::isnan (skewed.clamp (notANumber))) << "as juce::jlimit does";
}

TEST (ParameterSpec, SwitchIsOnAboveOneHalf)
{
    // The threshold is strict, so exactly 0.5 is off. NaN fails every comparison and is off too.
    EXPECT_FALSE (BoolSpec::isOn (0.5f));
    EXPECT_TRUE (BoolSpec::isOn (0.51f));
    EXPECT_FALSE (BoolSpec::isOn (notANumber));
}

TEST (ParameterSpec, JoinedDeclarationsKeepEveryListInOrder)
{
    constexpr ParameterDeclaration first[] = { skewed, switchSpec };
    constexpr ParameterDeclaration second[] = { fiveWay };
    constexpr ParameterDeclaration third[] = { switchSpec, skewed };
    // Lists are joined in argument order with duplicates kept, and the size is known at compile
    // time.
    constexpr auto joined = joinDeclarations (first, second, third);
    static_assert (joined.size() == 5);

    const char* const expected[] = { "skewed", "switch", "fiveWay", "switch", "skewed" };
    for (size_t i = 0; i < joined.size(); ++i)
        EXPECT_STREQ (joined[i].id(), expected[i]) << i;
    EXPECT_TRUE (joined[0].declares (skewed));
    EXPECT_TRUE (joined[1].declares (switchSpec));
    EXPECT_TRUE (joined[2].declares (fiveWay));
    EXPECT_FALSE (joined[2].declares (skewed));
    // A choice declaration leaves its float and bool pointers null.
    EXPECT_EQ (joined[2].floating, nullptr);
    EXPECT_EQ (joined[2].boolean, nullptr);
}

TEST (ParameterSpec, IdsAreComparedAsText)
{
    // A separate array holding the same text, so declares must compare ids character by character,
    // not by pointer.
    static constexpr char copiedId[] = "skewed";
    constexpr FloatSpec sameId { copiedId, "Other", 0.0f, 1.0f, 0.1f, 1.0f, 0.0f };
    constexpr ParameterDeclaration list[] = { skewed, switchSpec };
    static_assert (list[0].declares (sameId));
    static_assert (! list[1].declares (sameId));

    constexpr auto unique = joinDeclarations (list);
    constexpr auto repeated = joinDeclarations (list, list);
    static_assert (idsAreUnique (unique));
    // Joining a list with itself repeats both ids, which idsAreUnique rejects.
    static_assert (! idsAreUnique (repeated));
    EXPECT_TRUE (sameText ("rsLength", "rsLength"));
    EXPECT_FALSE (sameText ("rsLength", "rsLengt"));
    // A prefix does not match; the lengths must be equal too.
    EXPECT_FALSE (sameText ("rs", "rsLength"));
}
