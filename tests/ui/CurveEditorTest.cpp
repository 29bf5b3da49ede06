/*
 * Drives a CurveEditor through its mouse handlers and timer called by hand. The tests check how
 * points are added, moved, clamped and deleted, when changes are reported, how hover is found, and
 * how the fire flash fades and is drawn. The fixture gives a four-point curve in a 218 x 118
 * editor and counts onChange calls; at() maps a curve point to its pixel, and gesture() plays a
 * press, drags and a release in that order. After each edit the editor's table is compared with
 * one rendered afresh from its points, so the two must stay in step. The two flash tests build
 * their own editors and compare painted images.
 */
#include "ui/CurveEditor.h"
#include "ui/Theme.h"

#include "UiTestSupport.h"

namespace
{
using P = CurvePoint;
using Position = juce::Point<float>;

/** A 218 x 118 editor: the plot is 200 x 100 pixels from (9, 9), so point (x, y) shows at
    (9 + 200 x, 9 + 100 (1 - y)). */
class CurveEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Bounds are set before points and mouse positions, since at() assumes the 200 x 100 plot
        // that these bounds give.
        editor.setBounds (0, 0, 218, 118);
        editor.setControlPoints ({ P (0.0f, 0.0f), P (0.3f, 0.2f), P (0.6f, 0.8f), P (1.0f, 1.0f) });
        // Counts each report, so tests can check both when and how often a change is reported.
        editor.onChange = [this] { ++changes; };
    }

    // E.g. at (0.3, 0.2) is (9 + 60, 9 + 80) = (69, 89).
    static Position at (float x, float y) { return { 9.0f + 200.0f * x, 9.0f + 100.0f * (1.0f - y) }; }

    void press (Position position, juce::ModifierKeys buttons = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        editor.mouseDown (UiTest::mouseAt (editor, position, buttons));
    }
    void drag (Position position) { editor.mouseDrag (UiTest::mouseAt (editor, position)); }
    void release (Position position) { editor.mouseUp (UiTest::mouseAt (editor, position)); }

    /** Press, drag through the positions, release at the last one. */
    void gesture (Position from, std::initializer_list<Position> through)
    {
        press (from);
        Position last = from;
        for (const auto& position : through)
        {
            drag (position);
            last = position;
        }
        // Releases where the last drag ended, or where the press was if there were no drags, so a
        // press alone still makes a whole gesture.
        release (last);
    }

    CurveTable renderedFromPoints() const
    {
        CurveTable expected;
        // Rendered into a fresh table so the comparison does not rest on the editor's own.
        renderCurvePoints (editor.points, expected);
        return expected;
    }

    CurveEditor editor;
    int changes = 0;
};
} // namespace

TEST_F (CurveEditorTest, ClickOnEmptySpaceAddsAPointThatCanBeDraggedAtOnce)
{
    press (at (0.45f, 0.5f));
    ASSERT_EQ (editor.points.size(), 5u);
    // Points stay sorted by x: 0.45 falls between 0.3 and 0.6, so the new point lands at index 2
    // and is the one being dragged.
    EXPECT_EQ (editor.getDragIndex(), 2);
    EXPECT_EQ (editor.points[2], P (0.45f, 0.5f));
    EXPECT_EQ (editor.table, renderedFromPoints());
    EXPECT_EQ (changes, 0); // reported when the gesture ends

    drag (at (0.5f, 0.4f));
    drag (at (0.55f, 0.3f));
    EXPECT_EQ (changes, 0);
    release (at (0.55f, 0.3f));
    EXPECT_EQ (changes, 1);
    // The drag index goes back to -1 once the gesture ends.
    EXPECT_EQ (editor.getDragIndex(), -1);
    EXPECT_NEAR (editor.points[2].x, 0.55f, 1.0e-6f);
    EXPECT_NEAR (editor.points[2].y, 0.3f, 1.0e-6f);
    EXPECT_EQ (editor.table, renderedFromPoints());
}

TEST_F (CurveEditorTest, InnerPointsStopAThousandthShortOfTheirNeighboursAndLevelsClampToTheSquare)
{
    struct Case
    {
        Position target;
        P expected;
    };
    // Point 1 is dragged, and its neighbours are at x 0 and 0.6. Its x is held a thousandth inside
    // them, so 0.9 gives 0.599 and -0.5 gives 0.001; y is clamped to 0..1.
    const Case cases[] = {
        { at (0.9f, 0.5f), P (0.599f, 0.5f) },   // past the right neighbour at 0.6
        { at (-0.5f, 0.5f), P (0.001f, 0.5f) },  // past the left neighbour at 0
        { at (0.2f, 1.4f), P (0.2f, 1.0f) },     // above the plot
        { at (0.25f, -0.3f), P (0.25f, 0.0f) },  // below the plot
    };
    for (const auto& c : cases)
    {
        // Restores the four starting points before each case, so every drag starts from point 1 at
        // (0.3, 0.2); the change count keeps adding up across cases but is not checked here.
        SetUp();
        gesture (at (0.3f, 0.2f), { c.target });
        EXPECT_NEAR (editor.points[1].x, c.expected.x, 1.0e-5f);
        EXPECT_NEAR (editor.points[1].y, c.expected.y, 1.0e-5f);
        EXPECT_EQ (editor.points.size(), 4u);
        EXPECT_LT (editor.points[0].x, editor.points[1].x); // no swap, no re-sort needed
        EXPECT_LT (editor.points[1].x, editor.points[2].x);
    }
}

TEST_F (CurveEditorTest, EndPointsMoveOnlyVertically)
{
    // Dragged to (0.4, 0.7), the first point keeps x at 0 and takes only the new y.
    gesture (at (0.0f, 0.0f), { at (0.3f, 0.4f), at (0.4f, 0.7f) });
    EXPECT_EQ (editor.points.front(), P (0.0f, 0.7f));
    gesture (at (1.0f, 1.0f), { at (0.5f, 0.25f) });
    EXPECT_EQ (editor.points.back(), P (1.0f, 0.25f));
    // One report for each of the two gestures, none for the drags inside them.
    EXPECT_EQ (changes, 2);
}

TEST_F (CurveEditorTest, RightClickDeletesInnerPointsOnlyAndReportsAtPressAndRelease)
{
    // The inner point at (0.6, 0.8) goes at the press, which reports once; the release reports
    // again.
    press (at (0.6f, 0.8f), UiTest::rightButton());
    EXPECT_EQ (editor.points, (CurvePoints { P (0.0f, 0.0f), P (0.3f, 0.2f), P (1.0f, 1.0f) }));
    EXPECT_EQ (editor.table, renderedFromPoints());
    EXPECT_EQ (changes, 1);
    release (at (0.6f, 0.8f));
    EXPECT_EQ (changes, 2);

    // End points, empty space: nothing happens and nothing is reported.
    for (const auto position : { at (0.0f, 0.0f), at (1.0f, 1.0f), at (0.8f, 0.2f) })
    {
        press (position, UiTest::rightButton());
        release (position);
    }
    EXPECT_EQ (editor.points.size(), 3u);
    EXPECT_EQ (changes, 2);

    // Down to the two end points, nothing more can go.
    press (at (0.3f, 0.2f), UiTest::rightButton());
    release (at (0.3f, 0.2f));
    // Removing the point at 0.3 leaves only the end points, which the loop above shows
    // right-clicks cannot remove.
    EXPECT_EQ (editor.points, (CurvePoints { P (0.0f, 0.0f), P (1.0f, 1.0f) }));
}

TEST_F (CurveEditorTest, PressingAPointWithoutMovingItReportsNothing)
{
    // An empty drag list means a press and a release at the same place.
    gesture (at (0.3f, 0.2f), {});
    EXPECT_EQ (changes, 0);
}

TEST_F (CurveEditorTest, AClickInTheMarginAddsAPointOnTheBorderOfTheSquare)
{
    // Pixel (60, 2) lies above the plot, which starts at y 9. The x maps to (60 - 9) / 200 =
    // 0.255, and the y past the top clamps to 1.
    press ({ 60.0f, 2.0f });
    release ({ 60.0f, 2.0f });
    EXPECT_NE (std::find (editor.points.begin(), editor.points.end(), P (51.0f / 200.0f, 1.0f)), editor.points.end());
    EXPECT_EQ (changes, 1);
}

TEST_F (CurveEditorTest, AClickOnTheXOfAPointAddsASecondPointWithThatX)
{
    // (0.6, 0.1) shares its x with (0.6, 0.8) but lies 70 pixels below it, so the press adds a
    // point rather than taking the existing one.
    press (at (0.6f, 0.1f));
    release (at (0.6f, 0.1f));
    ASSERT_EQ (editor.points.size(), 5u);
    EXPECT_EQ (std::count_if (editor.points.begin(), editor.points.end(), [] (P p) { return p.x == 0.6f; }), 2);
    EXPECT_TRUE (std::is_sorted (editor.points.begin(), editor.points.end(), [] (P a, P b) { return a.x < b.x; }));
}

TEST_F (CurveEditorTest, SetControlPointsSortsRendersAndReportsButIgnoresASinglePoint)
{
    // Points given out of order come back sorted by x, and setting them reports once.
    editor.setControlPoints ({ P (1.0f, 1.0f), P (0.0f, 0.0f) });
    EXPECT_EQ (editor.points, (CurvePoints { P (0.0f, 0.0f), P (1.0f, 1.0f) }));
    EXPECT_EQ (changes, 1);
    // The half-cosine ramp.
    EXPECT_EQ (editor.table[0], 0.0f);
    EXPECT_EQ (editor.table[1023], 1.0f);
    // The table runs from index 0 to 1023, so index 511 is just short of halfway: 0.5 - 0.5 cos
    // (pi 511 / 1023) is about 0.4992.
    EXPECT_NEAR (editor.table[511], 0.4992f, 1.0e-4f);

    editor.setControlPoints ({ P (0.5f, 0.5f) });
    // A single point is ignored: the end points stay and nothing is reported.
    EXPECT_EQ (editor.points, (CurvePoints { P (0.0f, 0.0f), P (1.0f, 1.0f) }));
    EXPECT_EQ (changes, 1);
}

TEST_F (CurveEditorTest, HoverFollowsThePointUnderTheMouseWithinEightPixels)
{
    // An offset of (5, 6) is about 7.8 pixels from point 1, inside eight; (6, 6) is about 8.5,
    // outside.
    editor.mouseMove (UiTest::mouseAt (editor, at (0.3f, 0.2f) + Position (5.0f, 6.0f)));
    EXPECT_EQ (editor.getHoverIndex(), 1);
    editor.mouseMove (UiTest::mouseAt (editor, at (0.3f, 0.2f) + Position (6.0f, 6.0f)));
    EXPECT_EQ (editor.getHoverIndex(), -1);
    editor.mouseMove (UiTest::mouseAt (editor, at (1.0f, 1.0f)));
    EXPECT_EQ (editor.getHoverIndex(), 3);
    // Leaving clears the hover wherever the exit event lies.
    editor.mouseExit (UiTest::mouseAt (editor, { 300.0f, 300.0f }));
    EXPECT_EQ (editor.getHoverIndex(), -1);
}

TEST_F (CurveEditorTest, TinyEditorsShowOnlyTheirFrameButStillTakeClicks)
{
    // At 27 x 27 the 9-pixel margins leave a 9-pixel plot, and both pixels read show only the
    // surface colour.
    editor.setBounds (0, 0, 27, 27);
    const auto image = UiTest::paint (editor);
    EXPECT_COLOUR_NEAR (image.getPixelAt (13, 13), Theme::surface);
    EXPECT_COLOUR_NEAR (image.getPixelAt (9, 9), Theme::surface); // no grid, curve or markers

    // Under one pixel of plot every click maps to the centre of the square.
    editor.setBounds (0, 0, 12, 12);
    // At 12 x 12 the margins leave less than one pixel of plot, so this press near a corner still
    // adds the point (0.5, 0.5).
    press ({ 1.0f, 11.0f });
    release ({ 1.0f, 11.0f });
    EXPECT_NE (std::find (editor.points.begin(), editor.points.end(), P (0.5f, 0.5f)), editor.points.end());
}

TEST_F (CurveEditorTest, AFireFlashKeepsItsFadeAtThirtyFramesASecondAndEndsWhereItStopsShowing)
{
    // 30 frames a second, each 0.64 of the one before (0.8 per 16 ms): 0.41 after 67 ms, 0.26 after
    // 100 ms; the ninth frame would be 0.018, under a level of 255, and is the end.
    editor.startFlash();
    EXPECT_EQ (editor.flash, 1.0f);
    EXPECT_TRUE (editor.isTimerRunning());
    // 33 ms between ticks, about thirty a second.
    EXPECT_EQ (editor.getTimerInterval(), 33);
    editor.timerCallback();
    editor.timerCallback();
    // Two ticks: 0.64 squared is 0.4096.
    EXPECT_NEAR (editor.flash, 0.4096f, 1.0e-5f);
    editor.timerCallback();
    // Three ticks: 0.64 cubed is about 0.262.
    EXPECT_NEAR (editor.flash, 0.262f, 1.0e-3f);
    for (int frame = 3; frame < 8; ++frame)
        editor.timerCallback();
    // After eight ticks, 0.64 to the eighth power is about 0.028, and the timer still runs.
    EXPECT_NEAR (editor.flash, 0.028f, 1.0e-3f);
    EXPECT_TRUE (editor.isTimerRunning());
    editor.timerCallback();
    // The ninth tick sets the flash to zero and stops the timer rather than going on to 0.018.
    EXPECT_EQ (editor.flash, 0.0f);
    EXPECT_FALSE (editor.isTimerRunning());
}

TEST (CurveEditorFlash, AFlashFrameShowsTheLookOfTheMomentAfterAnyChange)
{
    // A flash frame is copied from a picture of its level; each change below must show in the next
    // frame exactly as in an editor that had that look from the start.
    const auto setUp = [] (CurveEditor& editor)
    {
        editor.setBounds (0, 0, 218, 118);
        editor.setControlPoints ({ P (0.0f, 0.0f), P (0.3f, 0.2f), P (0.6f, 0.8f), P (1.0f, 1.0f) });
        editor.accent = Theme::swellAccent;
        // A level partway through the fade, so every paint in this test draws a flash frame.
        editor.flash = 0.64f;
    };
    const auto onPoint = [] (float x, float y) { return Position (9.0f + 200.0f * x, 9.0f + 100.0f * (1.0f - y)); };
    struct Case
    {
        const char* change;
        std::function<void (CurveEditor&)> apply;
    };
    const Case cases[] = {
        { "new points", [] (CurveEditor& e) { e.setControlPoints ({ P (0.0f, 1.0f), P (0.5f, 0.1f), P (1.0f, 0.6f) }); } },
        { "a point dragged", [&] (CurveEditor& e)
          {
              e.mouseDown (UiTest::mouseAt (e, onPoint (0.6f, 0.8f)));
              e.mouseDrag (UiTest::mouseAt (e, onPoint (0.6f, 0.4f)));
          } },
        { "a point under the mouse", [&] (CurveEditor& e) { e.mouseMove (UiTest::mouseAt (e, onPoint (0.3f, 0.2f))); } },
        { "the size", [] (CurveEditor& e) { e.setBounds (0, 0, 160, 90); } },
        { "the accent", [] (CurveEditor& e) { e.accent = Theme::shapeAccent; } },
        { "the unity line", [] (CurveEditor& e) { e.unityLine = true; } },
        { "the table alone", [] (CurveEditor& e) { e.table.fill (0.25f); } },
    };
    for (const auto& c : cases)
    {
        CurveEditor shown;
        setUp (shown);
        // Painting before the change leaves a picture at this flash level, which the frame after
        // the change must not reuse.
        const auto before = UiTest::paint (shown);
        c.apply (shown);
        const auto after = UiTest::paint (shown);

        CurveEditor fresh;
        setUp (fresh);
        c.apply (fresh);
        // The same change made to an editor never painted before gives the frame as it should
        // look.
        const auto expected = UiTest::paint (fresh);

        // Guards the case itself: a change that leaves the picture alone would let the next check
        // pass without testing anything.
        EXPECT_FALSE (UiTest::samePixels (before, expected)) << c.change << " does not change the picture";
        EXPECT_TRUE (UiTest::samePixels (after, expected)) << "after " << c.change;
    }
}

TEST (CurveEditorFlash, EachLevelOfTheFadeIsDrawnAtItsOwnBrightness)
{
    CurveEditor editor;
    editor.setBounds (0, 0, 218, 118);
    editor.setControlPoints ({ P (0.0f, 0.0f), P (1.0f, 1.0f) });
    editor.accent = Theme::swellAccent;
    editor.startFlash();
    std::vector<juce::Image> frames { UiTest::paint (editor) };
    while (editor.flash > 0.0f)
    {
        editor.timerCallback();
        frames.push_back (UiTest::paint (editor));
    }
    // Frame by frame the fade shows, down to the picture at rest.
    ASSERT_EQ (frames.size(), 10u);
    // Ten frames, the start at 1.0 and nine ticks down to zero, each differing from the one
    // before.
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_FALSE (UiTest::samePixels (frames[i - 1], frames[i])) << "frame " << i;
    CurveEditor atRest;
    atRest.setBounds (0, 0, 218, 118);
    atRest.setControlPoints ({ P (0.0f, 0.0f), P (1.0f, 1.0f) });
    atRest.accent = Theme::swellAccent;
    // The last frame, at flash zero, must match an editor that never flashed.
    EXPECT_TRUE (UiTest::samePixels (frames.back(), UiTest::paint (atRest)));
}

TEST_F (CurveEditorTest, MarkersAreAccentColouredAndTheHeldPointIsLargerInTextColour)
{
    editor.accent = Theme::swellAccent;
    // The press holds point 2, so it is drawn as the held point.
    press (at (0.6f, 0.8f));
    const auto image = UiTest::paint (editor);
    const auto held = at (0.6f, 0.8f).toInt();
    const auto idle = at (0.3f, 0.2f).toInt();
    EXPECT_COLOUR_NEAR (image.getPixelAt (held.x + 4, held.y), Theme::textPrimary); // radius 5.5
    EXPECT_COLOUR_NEAR (image.getPixelAt (idle.x + 2, idle.y), Theme::swellAccent); // radius 4
    // An offset of (5, 5), about 7.1 pixels from the idle point's centre, lies outside its marker.
    EXPECT_NE (image.getPixelAt (idle.x + 5, idle.y + 5), Theme::swellAccent);
}
