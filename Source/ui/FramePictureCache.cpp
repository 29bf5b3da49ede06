#include "ui/FramePictureCache.h"

#include <algorithm>

bool FramePictureCache::copiesInto (const juce::Graphics& g)
{
    // A context that is only translated by whole pixels reports a scale of exactly 1.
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
