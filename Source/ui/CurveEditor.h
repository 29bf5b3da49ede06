#pragma once

#include "curves/CurveModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The drawable envelope of a module panel: control points in the unit square, eased into a 1024-entry
    table. Click adds a point, drag moves one, right-click deletes an inner one; the owner hears about
    every finished edit through onChange. A fire of the module brightens the curve briefly (flash). */
class CurveEditor : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    CurveEditor();
    ~CurveEditor() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;
    /** A group, read with its number of points. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Takes over a point list without its points that are not finite (ignored with fewer than two
        points left), sorts it, rebuilds the table and reports the change. */
    void setControlPoints (CurvePoints newPoints);

    /** Orders the points by x alone; points of equal x may come out in either order. */
    void sortPoints();

    /** Position of a curve point in the component, and back (the plot has a 9-pixel margin). */
    juce::Point<float> pointToPosition (CurvePoint point) const noexcept;
    CurvePoint positionToPoint (juce::Point<float> position) const noexcept;

    int getDragIndex() const noexcept { return dragIndex; }
    int getHoverIndex() const noexcept { return hoverIndex; }

    std::function<void()> onChange;
    CurvePoints points;
    CurveTable table {};
    float flash = 0.0f;
    juce::Colour accent { juce::Colours::white };
    bool unityLine = false;

private:
    static constexpr float margin = 9.0f;

    float plotWidth() const noexcept;
    float plotHeight() const noexcept;
    int hitPoint (juce::Point<float> position) const noexcept;
    void setHoverIndex (int index);
    void rebuildTable();

    int dragIndex = -1;
    int hoverIndex = -1;
    bool changed = false;
};
