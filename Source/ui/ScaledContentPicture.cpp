#include "ui/ScaledContentPicture.h"

#include <utility>
#include <vector>

void ScaledContentPicture::paint (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto size = (component.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
    if (scale != pixelsPerUnit || picture.getBounds() != size)
    {
        picture = juce::Image (juce::Image::ARGB, juce::jmax (1, size.getWidth()), juce::jmax (1, size.getHeight()), true);
        pixelsPerUnit = scale;
        upToDate.clear();
    }

    // Only what this repaint shows and the picture lacks is painted.
    juce::RectangleList<int> stale (inPicture (g.getClipBounds()).getIntersection (picture.getBounds()));
    stale.subtract (upToDate);
    if (! stale.isEmpty())
    {
        paintStale (stale);
        upToDate.add (stale);
    }

    // One picture pixel onto one device pixel: the context's scale and the picture's cancel out to within
    // a rounding error, which a copy at the nearest whole pixel ignores.
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / scale));
}

void ScaledContentPicture::paintStale (const juce::RectangleList<int>& stale)
{
    // Where a clip cuts a glyph the rasteriser rounds its cover by a level: the clip reaches a pixel past
    // every stale part, and the pixels kept there get their values back.
    juce::RectangleList<int> widened;
    for (const auto& area : stale)
        widened.add (area.expanded (1));
    widened.clipTo (picture.getBounds());
    juce::RectangleList<int> rim (widened);
    rim.subtract (stale);
    std::vector<std::pair<juce::Rectangle<int>, juce::Image>> kept;
    for (const auto& area : rim)
        kept.emplace_back (area, picture.getClippedImage (area).createCopy());

    for (const auto& area : stale)
        picture.clear (area);
    {
        juce::Graphics pictureGraphics (picture);
        pictureGraphics.reduceClipRegion (widened);
        pictureGraphics.addTransform (juce::AffineTransform::scale (pixelsPerUnit));
        component.paintEntireComponent (pictureGraphics, false);
    }

    for (const auto& [area, pixels] : kept)
    {
        picture.clear (area);
        juce::Graphics (picture).drawImageAt (pixels, area.getX(), area.getY());
    }
}

bool ScaledContentPicture::invalidateAll()
{
    upToDate.clear();
    return true; // the window repaints it too
}

bool ScaledContentPicture::invalidate (const juce::Rectangle<int>& area)
{
    upToDate.subtract (inPicture (area));
    return true;
}

void ScaledContentPicture::releaseResources()
{
    picture = {};
    upToDate.clear();
}

juce::Rectangle<int> ScaledContentPicture::inPicture (juce::Rectangle<int> area) const
{
    return (area.toFloat() * pixelsPerUnit).getSmallestIntegerContainer();
}
