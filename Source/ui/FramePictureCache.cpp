#include "ui/FramePictureCache.h"

#include <algorithm>

bool FramePictureCache::copiesInto (const juce::Graphics& g)
{
    // At a scale of 1 the editor applies no transform and its components sit at whole pixels: the
    // context is then only translated by whole pixels.
    return g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
}

void FramePictureCache::draw (juce::Graphics& g, juce::Rectangle<int> size, float level, const Painter& paintFrame)
{
    if (size.isEmpty())
        return;
    auto frame = std::find_if (frames.begin(), frames.end(),
                               [level, size] (const Frame& kept)
                               { return kept.level == level && kept.picture.getBounds() == size.withZeroOrigin(); });
    if (frame == frames.end())
    {
        if ((int) frames.size() == capacity)
            frames.clear();
        juce::Image picture (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        {
            juce::Graphics pictureGraphics (picture);
            paintFrame (pictureGraphics);
        }
        frames.push_back ({ level, picture });
        frame = frames.end() - 1;
    }
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    g.drawImageAt (frame->picture, 0, 0);
}
