/*
 * Edits a curve through its control points. The mouse handlers keep the point list ordered by x
 * and rebuild the 1024-entry table after every change. onChange fires on mouse up after an add or
 * drag, on a deletion, and from setControlPoints. Painting maps the unit square into the plot
 * inside a 9-pixel margin, with y growing upward. startFlash and the timer fade a brightness
 * level. While it is above zero, each level's picture is kept in a FramePictureCache, tied to a
 * Look snapshot of everything else, so a changed look drops the kept pictures.
 */
#include "ui/CurveEditor.h"

#include "ui/Theme.h"

#include <algorithm>

CurveEditor::CurveEditor()
{
    // It paints the panel's face into its margin, so that its flashes never repaint the panel behind it.
    setOpaque (true);
}

CurveEditor::~CurveEditor() = default;

// The frame takes 1 pixel per side and the margin 9 more, 18 in all: a 118-pixel-wide component
// gives a 100-pixel plot. Each subtraction is clamped at zero for tiny components.
float CurveEditor::plotWidth() const noexcept { return (float) juce::jmax (0, juce::jmax (0, getWidth() - 2) - 16); }

float CurveEditor::plotHeight() const noexcept { return (float) juce::jmax (0, juce::jmax (0, getHeight() - 2) - 16); }

juce::Point<float> CurveEditor::pointToPosition (CurvePoint point) const noexcept
{
    return { margin + point.x * plotWidth(), margin + (1.0f - point.y) * plotHeight() };
}

CurvePoint CurveEditor::positionToPoint (juce::Point<float> position) const noexcept
{
    const float pw = plotWidth();
    const float ph = plotHeight();
    // A plot under one pixel would make the division meaningless, so the centre of the square is
    // returned instead.
    if (pw < 1.0f || ph < 1.0f)
        return { 0.5f, 0.5f };
    // The result may fall outside 0..1 when the mouse is in the margin or beyond. Callers clamp
    // it.
    return { (position.x - margin) / pw, 1.0f - (position.y - margin) / ph };
}

int CurveEditor::hitPoint (juce::Point<float> position) const noexcept
{
    // The first point within 8 pixels wins, so where markers overlap the one with the lower x is
    // taken.
    for (size_t i = 0; i < points.size(); ++i)
        if (pointToPosition (points[i]).getDistanceFrom (position) <= 8.0f)
            return (int) i;
    return -1;
}

void CurveEditor::setHoverIndex (int index)
{
    if (index == hoverIndex)
        return;
    hoverIndex = index;
    repaint();
}

void CurveEditor::rebuildTable() { renderCurvePoints (points, table); }

void CurveEditor::sortPoints()
{
    std::sort (points.begin(), points.end(), [] (const auto& a, const auto& b) { return a.x < b.x; });
}

void CurveEditor::setControlPoints (CurvePoints newPoints)
{
    // A point that is not finite can be neither sorted nor drawn; it goes before the list is judged.
    newPoints.erase (std::remove_if (newPoints.begin(), newPoints.end(), [] (auto point) { return ! isFinitePoint (point); }),
                     newPoints.end());
    // With fewer than two finite points, the old curve stays and onChange is not called.
    if (newPoints.size() < 2)
        return;
    points = std::move (newPoints);
    sortPoints();
    rebuildTable();
    repaint();
    if (onChange)
        onChange();
}

void CurveEditor::mouseMove (const juce::MouseEvent& e) { setHoverIndex (hitPoint (e.position)); }

void CurveEditor::mouseExit (const juce::MouseEvent&) { setHoverIndex (-1); }

void CurveEditor::mouseDown (const juce::MouseEvent& e)
{
    const int hit = hitPoint (e.position);
    if (e.mods.isRightButtonDown())
    {
        // The end points hold the curve's start and end; only inner points can go.
        if (hit > 0 && hit < (int) points.size() - 1)
        {
            points.erase (points.begin() + hit);
            rebuildTable();
            changed = true;
            repaint();
            if (onChange)
                onChange();
        }
        return;
    }

    // Pressing an existing point only arms the drag; nothing changes until the mouse moves.
    if (hit >= 0)
    {
        dragIndex = hit;
        return;
    }

    const auto mapped = positionToPoint (e.position);
    // A click in the margin still adds a point, clamped onto the edge of the unit square.
    const CurvePoint added (juce::jlimit (0.0f, 1.0f, mapped.x), juce::jlimit (0.0f, 1.0f, mapped.y));
    points.push_back (added);
    sortPoints();
    // Sorting may move the new point, so its index is found again by value for the drag that
    // follows. An equal point already in the list is found first.
    dragIndex = (int) (std::find (points.begin(), points.end(), added) - points.begin());
    rebuildTable();
    // Setting changed defers onChange to mouseUp, so a click that adds a point and then drags it
    // reports once.
    changed = true;
    repaint();
}

void CurveEditor::mouseDrag (const juce::MouseEvent& e)
{
    const int count = (int) points.size();
    // Without an armed point there is nothing to move. This covers a press that only deleted a
    // point and any drag after mouseUp reset the index.
    if (dragIndex < 0 || dragIndex >= count)
        return;

    const auto mapped = positionToPoint (e.position);
    auto& point = points[(size_t) dragIndex];
    point.y = juce::jlimit (0.0f, 1.0f, mapped.y);

    // End points move only vertically; inner points stay 0.001 clear of their neighbours, so the list
    // never needs re-sorting during a drag.
    if (dragIndex == 0)
        point.x = 0.0f;
    else if (dragIndex == count - 1)
        point.x = 1.0f;
    else
    {
        const float lowest = points[(size_t) dragIndex - 1].x + 0.001f;
        const float highest = points[(size_t) dragIndex + 1].x - 0.001f;
        // Neighbours at x 0.2 and 0.5 bound this point to 0.201..0.499: dragging to 0.1 gives
        // 0.201, and dragging to 0.7 gives 0.499.
        point.x = mapped.x < lowest ? lowest : juce::jmin (mapped.x, highest);
    }

    rebuildTable();
    changed = true;
    repaint();
}

void CurveEditor::mouseUp (const juce::MouseEvent&)
{
    // The whole gesture is reported once, however many moves it had.
    dragIndex = -1;
    if (changed && onChange)
        onChange();
    changed = false;
}

void CurveEditor::startFlash()
{
    flash = 1.0f;
    startTimer (flashFrameMs);
    repaint();
}

void CurveEditor::timerCallback()
{
    // Each tick multiplies the level by 0.64: 1, 0.64, 0.41, 0.26, 0.17, 0.11, 0.069, 0.044,
    // 0.028, then 0.018, which falls below 0.02. The flash therefore ends on the ninth tick, about
    // 0.3 s after it starts.
    flash *= flashFadePerFrame;
    if (flash < flashVisible)
    {
        flash = 0.0f;
        stopTimer();
    }
    // The final repaint after stopping shows the curve at zero flash, painted directly again.
    repaint();
}

void CurveEditor::keepFlashPicturesCurrent()
{
    // The snapshot copies the point list and table on each flashed paint. Comparing it with the
    // last one tells whether the kept pictures still show this look.
    const Look now { getWidth(), getHeight(), points, table, dragIndex, hoverIndex, accent, unityLine };
    if (now == flashPicturesLook)
        return;
    flashPictures.forget();
    flashPicturesLook = now;
}

void CurveEditor::paint (juce::Graphics& g)
{
    // While drums play the curve flashes almost without pause, and a flash changes nothing but the
    // curve's brightness: each level's picture is painted once and copied while the look stays.
    if (flash > 0.0f && FramePictureCache::copiesInto (g))
    {
        keepFlashPicturesCurrent();
        flashPictures.draw (g, getLocalBounds(), flash, [this] (juce::Graphics& picture) { paintPicture (picture); });
        return;
    }
    paintPicture (g);
}

void CurveEditor::paintPicture (juce::Graphics& g) const
{
    // The frame is inset by one pixel so its 1-pixel rounded border is not cut at the component's
    // edges.
    const juce::Rectangle<float> frame (1.0f, 1.0f, (float) juce::jmax (0, getWidth() - 2), (float) juce::jmax (0, getHeight() - 2));
    g.fillAll (Theme::surfaceRaised);
    g.setColour (Theme::surface);
    g.fillRoundedRectangle (frame, 4.0f);
    g.setColour (Theme::border);
    g.drawRoundedRectangle (frame, 4.0f, 1.0f);

    const float pw = plotWidth();
    const float ph = plotHeight();
    // With a plot under 10 pixels, only the face and frame are drawn.
    if (pw < 10.0f || ph < 10.0f)
        return;

    g.setColour (Theme::border.withAlpha ((juce::uint8) 0x66));
    for (int quarter = 1; quarter <= 3; ++quarter)
    {
        const float fraction = (float) quarter / 4.0f;
        g.drawLine (margin + pw * fraction, margin, margin + pw * fraction, margin + ph, 0.5f);
        g.drawLine (margin, margin + ph * fraction, margin + pw, margin + ph * fraction, 0.5f);
    }

    if (unityLine)
    {
        const float dashes[] = { 4.0f, 4.0f };
        const float y = margin + ph / 2.0f;
        g.setColour (Theme::borderLight.withAlpha ((juce::uint8) 0x99));
        g.drawDashedLine ({ margin, y, margin + pw, y }, dashes, 2, 1.0f);
    }

    const auto curveY = [&] (size_t i) { return margin + (1.0f - table[i]) * ph; };
    juce::Path curve;
    curve.startNewSubPath (margin, curveY (0));
    // The path has 257 vertices: table entries 0, 4, ... 1020, each placed at i/1023 of the plot
    // width.
    for (size_t i = 4; i <= 1020; i += 4)
        curve.lineTo (margin + pw * (float) i / 1023.0f, curveY (i));

    // The fill reuses the curve and closes it along the plot's bottom edge.
    auto area = curve;
    area.lineTo (margin + pw, margin + ph);
    area.lineTo (margin, margin + ph);
    area.closeSubPath();
    // The flash raises the fill's alpha from 0.1 to 0.28, and it widens the stroke from 1.6 to 3.0
    // pixels and brightens it.
    g.setColour (accent.withAlpha (juce::jlimit (0.0f, 1.0f, 0.1f + 0.18f * flash)));
    g.fillPath (area);

    g.setColour (accent.brighter (0.4f * flash).withAlpha (0.9f));
    g.strokePath (curve, juce::PathStrokeType (1.6f + 1.4f * flash, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    for (size_t i = 0; i < points.size(); ++i)
    {
        // The dragged or hovered point is drawn larger and in the text colour, so the one under
        // the mouse stands out.
        const bool active = (int) i == dragIndex || (int) i == hoverIndex;
        const float radius = active ? 5.5f : 4.0f;
        g.setColour (active ? Theme::textPrimary : accent);
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (pointToPosition (points[i])));
    }
}

std::unique_ptr<juce::AccessibilityHandler> CurveEditor::createAccessibilityHandler()
{
    struct PointCount : juce::AccessibilityTextValueInterface
    {
        explicit PointCount (const CurveEditor& curve) : editor (curve) {}
        bool isReadOnly() const override { return true; }
        // This is read as, for example, "5 points". The handler exposes no actions, so assistive
        // tools cannot edit the curve.
        juce::String getCurrentValueAsString() const override { return juce::String ((int) editor.points.size()) + " points"; }
        void setValueAsString (const juce::String&) override {}
        const CurveEditor& editor;
    };
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group, juce::AccessibilityActions {},
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<PointCount> (*this) });
}
