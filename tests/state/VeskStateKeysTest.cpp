#include "state/VeskStateKeys.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace
{
using P = CurvePoint;

std::string describe (const CurvePoints& points)
{
    std::string text;
    for (const auto& p : points)
        text += "(" + std::to_string (p.x) + ", " + std::to_string (p.y) + ")";
    return text;
}

/** Writes numbers as 1.234,5 through C++ streams. */
struct DecimalCommaPunctuation : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

/** Makes a decimal-comma locale global for C++ streams, and for C formatting too when the system has
    one installed, for as long as it lives. */
class DecimalCommaLocale
{
public:
    DecimalCommaLocale()
        : previousC (std::setlocale (LC_ALL, nullptr)),
          previousCpp (std::locale::global (std::locale (std::locale::classic(), new DecimalCommaPunctuation)))
    {
        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR" })
            if (std::setlocale (LC_NUMERIC, name) != nullptr)
                break;
    }

    ~DecimalCommaLocale()
    {
        std::locale::global (previousCpp);
        std::setlocale (LC_ALL, previousC.c_str());
    }

private:
    std::string previousC;
    std::locale previousCpp;
};
} // namespace

TEST (VeskStateKeys, KeysHaveTheirSavedNames)
{
    EXPECT_EQ (VeskStateKeys::kRoot.toString(), "VeskState");
    EXPECT_EQ (VeskStateKeys::kFormatVersion.toString(), "version");
    EXPECT_EQ (VeskStateKeys::kApvts.toString(), "Parameters");
    EXPECT_EQ (VeskStateKeys::kCustomCurves.toString(), "CustomCurves");
    EXPECT_EQ (VeskStateKeys::kRsPoints.toString(), "rsPoints");
    EXPECT_EQ (VeskStateKeys::kVsPoints.toString(), "vsPoints");
    EXPECT_EQ (VeskStateKeys::kParameterEntry.toString(), "PARAM");
    EXPECT_EQ (VeskStateKeys::kParameterId.toString(), "id");
    EXPECT_EQ (VeskStateKeys::kParameterValue.toString(), "value");
}

TEST (VeskStateKeys, WritesFourFixedDecimalsPerNumber)
{
    struct Case
    {
        CurvePoints points;
        const char* text;
    };
    const Case cases[] = {
        { {}, "" },
        { { P (0, 0), P (1, 1) }, "0.0000,0.0000;1.0000,1.0000" },
        { { P (0, 0.5f), P (0.5f, 0), P (1, 0.5f) }, "0.0000,0.5000;0.5000,0.0000;1.0000,0.5000" },
        { { P (0.1234567f, 0.5f) }, "0.1235,0.5000" },
        { { P (0.99996f, 0.00004f) }, "1.0000,0.0000" },
        { { P (-0.25f, 12.5f) }, "-0.2500,12.5000" },
        { { P (1, 0), P (0, 1) }, "1.0000,0.0000;0.0000,1.0000" }, // written in list order, not sorted
        { { P (1e7f, 0.0001f) }, "10000000.0000,0.0001" },        // never an exponent
    };
    for (const auto& c : cases)
        EXPECT_EQ (VeskStateKeys::pointsToString (c.points), c.text) << describe (c.points);
}

TEST (VeskStateKeys, ReadsPointTextLikeTheSavedFormSays)
{
    struct Case
    {
        const char* text;
        CurvePoints points;
        const char* savedAgain;
    };
    const Case cases[] = {
        { "", {}, "" },
        { "0.1234567,0.5", { P (0.1234567f, 0.5f) }, "0.1235,0.5000" }, // reading keeps full precision
        { "0,0;;1,1", { P (0, 0), P (1, 1) }, "0.0000,0.0000;1.0000,1.0000" },
        { "0,0;1,1;", { P (0, 0), P (1, 1) }, "0.0000,0.0000;1.0000,1.0000" },
        { ";0.3,0.7", { P (0.3f, 0.7f) }, "0.3000,0.7000" },
        { "0.2,0.3,0.4;1,1", { P (1, 1) }, "1.0000,1.0000" },  // three fields: skipped
        { "0.25;1,1", { P (1, 1) }, "1.0000,1.0000" },         // one field: skipped
        { " 0.5 , 0.25", { P (0.5f, 0.25f) }, "0.5000,0.2500" }, // spaces around the numbers
        { "abc,0.5", { P (0, 0.5f) }, "0.0000,0.5000" },         // no number reads as 0
        { "0.75,", { P (0.75f, 0) }, "0.7500,0.0000" },          // the empty second field reads as 0
        { ",", { P (0, 0) }, "0.0000,0.0000" },
        { "0.5xyz,0.25e", { P (0.5f, 0.25f) }, "0.5000,0.2500" }, // the longest number prefix
        { "2.5e-1,+1", { P (0.25f, 1) }, "0.2500,1.0000" },
        { "-0.5,1.5", { P (-0.5f, 1.5f) }, "-0.5000,1.5000" }, // not clamped
        { "1,0;0,1", { P (1, 0), P (0, 1) }, "1.0000,0.0000;0.0000,1.0000" }, // not sorted
        { "0.5;0.5", {}, "" },
    };
    for (const auto& c : cases)
    {
        const auto points = VeskStateKeys::pointsFromString (c.text);
        EXPECT_EQ (points, c.points) << '"' << c.text << "\" gave " << describe (points);
        EXPECT_EQ (VeskStateKeys::pointsToString (points), c.savedAgain) << c.text;
    }
}

TEST (VeskStateKeys, TextIsTheSameUnderACommaDecimalLocale)
{
    const CurvePoints points { P (0, 0.5f), P (0.3333f, 0.125f), P (1, 0.75f) };
    const juce::String expected ("0.0000,0.5000;0.3333,0.1250;1.0000,0.7500");

    const DecimalCommaLocale locale;
    std::ostringstream probe;
    probe << 1234.5;
    ASSERT_EQ (probe.str(), "1.234,5"); // the locale really is in force

    EXPECT_EQ (VeskStateKeys::pointsToString (points), expected);
    EXPECT_EQ (VeskStateKeys::pointsFromString (expected), points);
}

TEST (VeskStateKeys, ExponentsOfAnyLengthReadAsTheirValue)
{
    const auto small = VeskStateKeys::pointsFromString ("1e-0000000000000000002,25E+00000000000001");
    ASSERT_EQ (small.size(), 1u);
    EXPECT_FLOAT_EQ (small[0].x, 0.01f);
    EXPECT_FLOAT_EQ (small[0].y, 250.0f);

    // Exponents far beyond what a double holds saturate instead of overflowing the reader: tiny ones
    // read as 0, huge ones as infinities, which no curve can hold (their pieces are skipped).
    const auto huge = VeskStateKeys::pointsFromString ("0.5,-3E-99999999999999;5e99999999999999,1;-666666666666666666E66666666666666666666,1");
    EXPECT_EQ (huge, (CurvePoints { P (0.5f, 0) }));
}

// Numbers no curve can hold: NaN, infinities, and values beyond the float range (which a float would
// hold as an infinity). Their pieces are skipped like other malformed ones, so the list that is kept,
// drawn and saved again is finite.
TEST (VeskStateKeys, PiecesWithNumbersThatAreNotFiniteAreSkipped)
{
    struct Case
    {
        const char* text;
        CurvePoints points;
    };
    const Case cases[] = {
        { "0,0;1,nan", { P (0, 0) } },
        { "0,0.5;1,NaN", { P (0, 0.5f) } },
        { "0,0;inf,1;1,1", { P (0, 0), P (1, 1) } },
        { "0,-inf;1,1", { P (1, 1) } },
        { "0,0;1,1e39", { P (0, 0) } },
        { "-1e39,0;0,0;1,1", { P (0, 0), P (1, 1) } },
        { "0,3.4e38;1,-3.4e38", { P (0, 3.4e38f), P (1, -3.4e38f) } }, // the float range's own ends are kept
    };
    for (const auto& c : cases)
    {
        const auto points = VeskStateKeys::pointsFromString (c.text);
        EXPECT_EQ (points, c.points) << '"' << c.text << "\" gave " << describe (points);
    }
}

TEST (VeskStateKeys, SavedTextLeavesOutPointsThatAreNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ (VeskStateKeys::pointsToString ({ P (0, 0), P (0.5f, nan), P (inf, 1), P (1, 1) }), "0.0000,0.0000;1.0000,1.0000");
    EXPECT_EQ (VeskStateKeys::pointsToString ({ P (nan, nan) }), "");
}
