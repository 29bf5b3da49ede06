#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The picture a scaled component (the editor's content) is shown through: painted at the device's
    pixels, always from the component's own corner, and copied onto the window whole pixel for whole
    pixel.
    Painted in place, text lands on the device's pixel grid counted from wherever the repainted region
    of the window begins: a glyph at a half pixel rounds up or down with the parity of that corner, and
    a glyph that starts left of the region is placed a 256th of a pixel off. A caption then moved by a
    pixel, or broke inside a letter, after only part of the window was redrawn (a popup closing, one
    control repainting). In the picture every caption is laid out against the same corner, and what a
    repaint exposes without changing is copied, not painted again. */
class ScaledContentPicture : public juce::CachedComponentImage
{
public:
    explicit ScaledContentPicture (juce::Component& pictured) : component (pictured) {}

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    /** Paints the parts of the picture that no longer show the component as it looks. */
    void paintStale (const juce::RectangleList<int>& stale);
    /** The picture's pixels an area of the component covers. */
    juce::Rectangle<int> inPicture (juce::Rectangle<int> area) const;

    juce::Component& component;
    juce::Image picture;
    float pixelsPerUnit = 0.0f;
    /** What the picture shows as the component looks now, in picture pixels. */
    juce::RectangleList<int> upToDate;
};
