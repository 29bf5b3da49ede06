/*
 * Checks that repainting only part of the editor's window leaves every caption's pixels as a full
 * repaint draws them. For two window scales, each caption is cut by regions whose left or top edge
 * runs through it. Each region is painted alone with repaintOnly and compared, over its overlap
 * with the caption, against one whole-window picture made at that size. Each region is tried
 * twice: merely exposed, then after the content is marked dirty there.
 */
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include "UiTestSupport.h"
#include "support/ProcessorHarness.h"

namespace
{
/** Paints `region` of the editor as the window does when it redraws only that part: into a picture of
    the region whose context begins at the region's corner. */
juce::Image repaintOnly (juce::Component& editor, juce::Rectangle<int> region)
{
    juce::Image part (juce::Image::ARGB, region.getWidth(), region.getHeight(), true);
    // Offsetting by minus the region's corner puts the region's top-left editor pixel at 0,0 of
    // the picture, and the clip keeps drawing inside it.
    juce::LowLevelGraphicsSoftwareRenderer context (part, -region.getPosition(), juce::RectangleList<int> (region.withZeroOrigin()));
    juce::Graphics g (context);
    editor.paintEntireComponent (g, true);
    return part;
}

int channelDifference (juce::Colour a, juce::Colour b)
{
    // Largest single-channel gap, 0 to 255: colours (10,20,30,255) and (12,20,25,255) give 5.
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()),
                       std::abs (a.getAlpha() - b.getAlpha()) });
}

class PartialRepaintTest : public ::testing::Test
{
protected:
    void SetUp() override { harness.prepare(); }

    /** Where a caption is drawn, in the window. */
    struct Caption
    {
        const char* name;
        juce::Component& owner;
        // The caption's box is in the owner's coordinates. The last two captions are drawn by
        // their owners, so their boxes are fixed rectangles.
        juce::Rectangle<int> box; // in the owner
    };

    std::vector<Caption> captions()
    {
        auto& content = editor.getContent();
        return { { "DYNAMICS", content.dynamicsLabel, content.dynamicsLabel.getLocalBounds() },
                 { "THRESHOLD", content.thresholdLabel, content.thresholdLabel.getLocalBounds() },
                 { "LATENCY", content.latencyLabel, content.latencyLabel.getLocalBounds() },
                 { "TARGET", content.swellPanel->targetLabel, content.swellPanel->targetLabel.getLocalBounds() },
                 { "REVERSE SWELL", *content.swellPanel, { 17, 9, 160, 23 } },
                 { "TRIGGER", content, { 24, 442, 120, 18 } } };
    }

    ProcessorHarness harness;
    // Declared after harness, so the processor exists before the editor is built on it.
    VeskAudioProcessorEditor editor{ harness.processor };
};
} // namespace

TEST_F (PartialRepaintTest, ACaptionKeepsItsPixelsWhenARegionCuttingThroughItIsRepainted)
{
    auto& content = editor.getContent();
    for (const float scale : { 1.25f, 1.5f })
    {
        // At 1.25 the window is 950 by 793 (792.5 rounded); at 1.5 it is 1140 by 951.
        editor.setSize (juce::roundToInt (760.0f * scale), juce::roundToInt (634.0f * scale));
        const auto whole = repaintOnly (editor, editor.getLocalBounds());
        for (const auto& caption : captions())
        {
            const auto box = editor.getLocalArea (&caption.owner, caption.box);
            // Regions whose left edge or top edge runs through the caption, at every pixel across it;
            // either only exposed (a popup closed over it) or changed (a control there repainted).
            for (int cut = 1; cut < box.getWidth() + box.getHeight(); ++cut)
            {
                // For a box 120 wide and 18 high, cuts 1 to 119 move the left edge right, keep the
                // width 120 and add 4 pixels above and below. Cuts 120 to 137 lower the top edge
                // by cut minus 120 and add 6 pixels at each side.
                const auto region = cut < box.getWidth()
                                        ? box.withTrimmedLeft (cut).expanded (0, 4).withWidth (box.getWidth())
                                        : box.withTrimmedTop (cut - box.getWidth()).expanded (6, 0).withHeight (box.getHeight());
                for (const bool changed : { false, true })
                {
                    if (changed)
                        content.repaint (content.getLocalArea (&editor, region));
                    const auto part = repaintOnly (editor, region);

                    int differing = 0, largest = 0;
                    const auto inside = box.getIntersection (region);
                    for (int y = inside.getY(); y < inside.getBottom(); ++y)
                        for (int x = inside.getX(); x < inside.getRight(); ++x)
                        {
                            // part starts at the region's corner, so the editor point is shifted
                            // by it.
                            const int difference =
                                channelDifference (whole.getPixelAt (x, y), part.getPixelAt (x - region.getX(), y - region.getY()));
                            differing += difference > 0 ? 1 : 0;
                            largest = juce::jmax (largest, difference);
                        }
                    EXPECT_EQ (differing, 0) << caption.name << " at " << scale << "x, region " << region.toString()
                                             << (changed ? " changed" : " exposed") << ": up to " << largest << " levels";
                }
            }
        }
    }
}
