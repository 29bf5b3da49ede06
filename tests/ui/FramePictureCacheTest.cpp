#include "ui/FramePictureCache.h"

#include "UiTestSupport.h"

namespace
{
const juce::Colour red { 0xffd02020 }, blue { 0xff2040d0 }, green { 0xff20a040 };

/** Draws the cache's picture of `level` into a fresh image of `size`; the painter fills it with
    `colour` and counts how often it ran. The context's own colour is see-through, which a copy must
    not take as its opacity. */
juce::Image drawInto (FramePictureCache& cache, float level, juce::Colour colour, int& paintings,
                      juce::Rectangle<int> size = { 0, 0, 20, 10 })
{
    juce::Image target (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    juce::Graphics g (target);
    g.setColour (juce::Colours::transparentBlack);
    cache.draw (g, size, level,
                [&] (juce::Graphics& picture)
                {
                    ++paintings;
                    picture.fillAll (colour);
                });
    return target;
}
} // namespace

TEST (FramePictureCache, PaintsEachLevelOnceAndCopiesItAfterThat)
{
    FramePictureCache cache;
    int paintings = 0;
    EXPECT_EQ (drawInto (cache, 1.0f, red, paintings).getPixelAt (5, 5), red);
    EXPECT_EQ (paintings, 1);

    // The copy shows the kept picture, whatever the painter would paint now.
    EXPECT_EQ (drawInto (cache, 1.0f, blue, paintings).getPixelAt (19, 9), red);
    EXPECT_EQ (paintings, 1);

    EXPECT_EQ (drawInto (cache, 0.64f, blue, paintings).getPixelAt (0, 0), blue);
    EXPECT_EQ (drawInto (cache, 1.0f, green, paintings).getPixelAt (0, 0), red);
    EXPECT_EQ (paintings, 2);
    EXPECT_EQ (cache.numberOfPictures(), 2);
}

TEST (FramePictureCache, AfterForgetOrAtANewSizeTheFrameIsPaintedAgain)
{
    FramePictureCache cache;
    int paintings = 0;
    drawInto (cache, 1.0f, red, paintings);

    cache.forget();
    EXPECT_EQ (cache.numberOfPictures(), 0);
    EXPECT_EQ (drawInto (cache, 1.0f, blue, paintings).getPixelAt (5, 5), blue);
    EXPECT_EQ (paintings, 2);

    const auto larger = drawInto (cache, 1.0f, green, paintings, { 0, 0, 30, 12 });
    EXPECT_EQ (paintings, 3);
    EXPECT_EQ (larger.getPixelAt (29, 11), green);
}

TEST (FramePictureCache, KeepsNoMoreThanItsCapacity)
{
    FramePictureCache cache;
    int paintings = 0;
    for (int level = 0; level <= FramePictureCache::capacity; ++level)
    {
        drawInto (cache, 1.0f / (float) (level + 1), red, paintings);
        EXPECT_LE (cache.numberOfPictures(), FramePictureCache::capacity);
    }
    EXPECT_EQ (paintings, FramePictureCache::capacity + 1);
    EXPECT_EQ (cache.numberOfPictures(), 1); // the collection started again
}

TEST (FramePictureCache, CopiesOnlyWhereOnePixelMapsOntoOneDevicePixel)
{
    juce::Image target (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (target);
    EXPECT_TRUE (FramePictureCache::copiesInto (g));
    g.setOrigin ({ 7, 3 });
    EXPECT_TRUE (FramePictureCache::copiesInto (g));
    g.addTransform (juce::AffineTransform::scale (1.5f));
    EXPECT_FALSE (FramePictureCache::copiesInto (g));
}
