/*
 * Checks the editor's captions as they are drawn. The harmony caption must show whole at five
 * editor sizes and stay clear of the choosers. Four captions must share one font that needs no
 * condensing, and neighbouring trigger captions' painted ink must stand at least eight pixels
 * apart. The trigger lamp must carry a tooltip and a title and take no focus. Each test gets a
 * prepared processor harness and an editor built on it; shownText rebuilds a label's text layout
 * to read back which glyphs fit, and inkColumns scans a painted image for columns that contrast
 * with the background.
 */
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "ui/SwellControls.h"
#include "ui/Theme.h"
#include "ui/VeskLookAndFeel.h"

#include "UiTestSupport.h"
#include "support/ProcessorHarness.h"

namespace
{
class CaptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        harness.prepare();
        harness.set ("rsMode", 1.0f); // Spectral: the harmony chooser shows
        // Runs the panel's timer tick by hand so it takes up the mode just set before any test
        // reads its controls.
        content.swellPanel->timerCallback();
    }

    // The panel holds its controls through a base pointer; casting to a reference throws
    // std::bad_cast if they are not SwellControls, so a wrong type fails the test instead of being
    // read.
    SwellControls& swell() { return dynamic_cast<SwellControls&> (*content.swellPanel->controls); }

    ProcessorHarness harness;
    // Members are built in declaration order, so the harness and its processor exist before the
    // editor, and the editor before the content reference taken from it.
    VeskAudioProcessorEditor editor{ harness.processor };
    VeskContent& content = editor.getContent();
};

// The label's bounds less its border, in the label's own coordinates: the room its text may use.
juce::Rectangle<int> textArea (const juce::Label& label) { return label.getBorderSize().subtractedFrom (label.getLocalBounds()); }

/** The text a label shows when drawn at `scale` as the look and feel draws it: with its font, in its
    text area, condensed no further than it allows, an ellipsis ending what does not fit. */
juce::String shownText (const juce::Label& label, float scale)
{
    const auto font = VeskLookAndFeel::labelFont (label);
    // Area and font height are scaled by the same factor, so the fit is worked out as it would be
    // at that editor size.
    const auto area = textArea (label).toFloat() * scale;
    juce::GlyphArrangement glyphs;
    // One line at most, with the label's own minimum horizontal scale, so addFittedText condenses
    // and ellipsises as far as the label would and no further.
    glyphs.addFittedText (font.withHeight (font.getHeight() * scale), label.getText(), area.getX(), area.getY(), area.getWidth(),
                          area.getHeight(), label.getJustificationType(), 1, label.getMinimumHorizontalScale());
    juce::String shown;
    // Reads each placed glyph back as a character, so a caption cut short comes back as a shorter
    // string ending in an ellipsis and no longer equals the whole word.
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        shown << juce::String::charToString (glyphs.getGlyph (i).getCharacter());
    return shown;
}

/** The first and last column of the content where a caption's ink stands out from the background. */
juce::Range<int> inkColumns (const juce::Image& image, juce::Rectangle<int> box)
{
    // Starts with first past the right edge and last before the left, so a box with no ink yields
    // a range of zero length, which the caller checks for.
    int first = box.getRight(), last = box.getX() - 1;
    for (int x = box.getX(); x < box.getRight(); ++x)
        for (int y = box.getY(); y < box.getBottom(); ++y)
            if (UiTest::contrastRatio (Theme::background.overlaidWith (image.getPixelAt (x, y)), Theme::background) > 1.5)
            {
                // A column counts as ink when any pixel in it, laid over the background, has a
                // contrast ratio above 1.5 against the background; the extremes over all such
                // columns give the span.
                first = juce::jmin (first, x);
                last = juce::jmax (last, x);
            }
    // Half-open: getEnd is one past the last ink column.
    return { first, last + 1 };
}
} // namespace

TEST_F (CaptionTest, TheHarmonyCaptionIsWholeAtEverySizeAndClearOfTheChoosers)
{
    auto& caption = swell().harmonyLabel;
    // The editor is never put on the desktop, so being visible is accepted where showing is not
    // possible.
    ASSERT_TRUE (caption.isShowing() || caption.isVisible());
    struct Size
    {
        int width, height;
    };
    // Five sizes, smallest to largest. The scale is the height over the design height 634, e.g.
    // 951 / 634 = 1.5.
    for (const auto size : { Size{ 520, 434 }, Size{ 760, 634 }, Size{ 950, 793 }, Size{ 1140, 951 }, Size{ 1600, 1335 } })
    {
        editor.setSize (size.width, size.height);
        const float scale = (float) size.height / 634.0f;
        EXPECT_EQ (shownText (caption, scale), "HARMONY") << size.width << " x " << size.height;
        const auto font = VeskLookAndFeel::labelFont (caption);
        // Also checks that the word, at its natural scaled width, fits the scaled text area, so it
        // needs neither an ellipsis nor condensing.
        EXPECT_LE (font.withHeight (font.getHeight() * scale).getStringWidthFloat ("HARMONY"),
                   (float) textArea (caption).getWidth() * scale);
    }
    for (auto* box : { &swell().harmonyBox, &swell().directionBox })
    {
        // Both choosers are checked against both captions, in the swell controls' coordinates.
        EXPECT_FALSE (box->getBounds().intersects (caption.getBounds()));
        EXPECT_FALSE (box->getBounds().intersects (swell().directionLabel.getBounds()));
        EXPECT_GE (box->getWidth(), 100); // room for "Before" and the chords
    }
}

TEST_F (CaptionTest, TargetDirectionAndHarmonyAreDrawnInOneUncondensedFont)
{
    std::vector<juce::Label*> captions{ &content.swellPanel->targetLabel, &content.shapePanel->targetLabel, &swell().directionLabel,
                                        &swell().harmonyLabel };
    for (auto* caption : captions)
    {
        // Every caption's font must equal the direction caption's font, so one differing caption
        // fails on its own text.
        EXPECT_EQ (VeskLookAndFeel::labelFont (*caption), VeskLookAndFeel::labelFont (swell().directionLabel)) << caption->getText();
        const float natural = VeskLookAndFeel::labelFont (*caption).getStringWidthFloat (caption->getText());
        // The natural, unsqueezed width must fit the text area; a wider caption would be drawn
        // condensed.
        EXPECT_LE (natural, (float) textArea (*caption).getWidth()) << caption->getText() << " would be condensed";
    }
    harness.set ("rsMode", 0.0f); // the Reverb engine: the direction chooser alone
    content.swellPanel->timerCallback();
    // After the panel relays out for this mode, "DIR" must still fit the direction caption's text
    // area at its natural width.
    EXPECT_LE (VeskLookAndFeel::labelFont (swell().directionLabel).getStringWidthFloat ("DIR"),
               (float) textArea (swell().directionLabel).getWidth());
}

TEST_F (CaptionTest, NeighbouringTriggerCaptionsStandAtLeastEightPixelsApart)
{
    // The content is painted once, and each label's bounds are read as positions in that one
    // image.
    const auto image = UiTest::paint (content);
    // Left to right, on each side of the divider.
    const std::vector<std::vector<juce::Label*>> groups{
        { &content.thresholdLabel, &content.sensitivityLabel, &content.kneeLabel, &content.minIntervalLabel, &content.loHzLabel,
          &content.hiHzLabel },
        { &content.probabilityLabel, &content.mutationLabel, &content.dynamicsLabel },
    };
    // Only neighbours within a group are compared, so the gap across the divider is never
    // measured.
    for (const auto& group : groups)
        for (size_t i = 0; i + 1 < group.size(); ++i)
        {
            const auto left = inkColumns (image, group[i]->getBounds());
            const auto right = inkColumns (image, group[i + 1]->getBounds());
            ASSERT_FALSE (left.isEmpty() || right.isEmpty()) << group[i]->getText();
            // The right caption's first ink column less one past the left caption's last, e.g.
            // left ink ending at column 99 (end 100) and right ink starting at 108 gives 8.
            EXPECT_GE (right.getStart() - left.getEnd(), 8) << group[i]->getText() << " | " << group[i + 1]->getText();
        }
}

TEST_F (CaptionTest, TheTriggerLampSaysWhatItShowsWhereTheMouseFindsIt)
{
    // Takes whatever component lies at this point of the content at its default size; the checks
    // below expect it to be the trigger lamp.
    auto* lamp = content.getComponentAt (juce::Point<int> (715, 449));
    ASSERT_NE (lamp, nullptr);
    // A failed cast gives null, so a component without tooltip support fails here.
    auto* tip = dynamic_cast<juce::TooltipClient*> (lamp);
    ASSERT_NE (tip, nullptr) << "the lamp carries no tooltip";
    EXPECT_TRUE (tip->getTooltip().containsIgnoreCase ("hit"));
    EXPECT_FALSE (lamp->getTitle().isEmpty());
    EXPECT_FALSE (lamp->getWantsKeyboardFocus()); // it shows, it takes no input
}
