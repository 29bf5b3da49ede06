#pragma once

#include "curves/CurveModel.h"
#include "ui/FramePictureCache.h"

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
    /** Lights the curve up for a fire of its module; the light then fades on the editor's timer. */
    void startFlash();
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
    /** The flash fades by 0.8 every 16 ms (gone after about 0.38 s), drawn 30 times a second: twice
        the drop per frame. Below 0.02 it brightens the fill by under one level of 255 and widens the
        stroke by under 0.03 pixels, so it ends there. */
    static constexpr int flashFrameMs = 33;
    static constexpr float flashFadePerFrame = 0.8f * 0.8f;
    static constexpr float flashVisible = 0.02f;

    /** Everything the picture shows but the flash: while it stays, each flash level looks the same. */
    struct Look
    {
        int width = 0, height = 0;
        CurvePoints points;
        CurveTable table {};
        int dragIndex = -1, hoverIndex = -1;
        juce::Colour accent;
        bool unityLine = false;

        bool operator== (const Look& other) const
        {
            return width == other.width && height == other.height && points == other.points && table == other.table
                   && dragIndex == other.dragIndex && hoverIndex == other.hoverIndex && accent == other.accent
                   && unityLine == other.unityLine;
        }
    };

    /** Frame, grid, fill, curve and points at the current flash. */
    void paintPicture (juce::Graphics& g) const;
    /** Drops the kept flash pictures when the look they show changed. */
    void keepFlashPicturesCurrent();

    float plotWidth() const noexcept;
    float plotHeight() const noexcept;
    int hitPoint (juce::Point<float> position) const noexcept;
    void setHoverIndex (int index);
    void rebuildTable();

    int dragIndex = -1;
    int hoverIndex = -1;
    bool changed = false;
    FramePictureCache flashPictures;
    Look flashPicturesLook;
};
