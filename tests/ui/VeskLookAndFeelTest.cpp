/*
 * Checks what VeskLookAndFeel and PowerButton draw by painting into transparent ARGB images and
 * sampling single pixels, pixel rows or regions. drawKnob gives every knob test the same layout,
 * so a knob's centre and the pixels at nine and twelve o'clock follow from its diameter alone.
 * coverageLeftOf turns a row of antialiased pixels into a stroke width. Each test makes its own
 * look-and-feel, and the tests that attach it to a component detach it again before returning.
 */
#include "ui/PowerButton.h"
#include "ui/Theme.h"
#include "ui/VeskLookAndFeel.h"

#include "UiTestSupport.h"

namespace
{
// Angles are in radians clockwise from twelve o'clock, so the sweep runs 1.6π from 1.2π to 2.8π,
// with twelve o'clock at 2π and nine o'clock at 1.5π inside it.
constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f;
constexpr float endAngle = juce::MathConstants<float>::pi * 2.8f;

constexpr int knobOrigin = 10; // room for strokes wider than the knob's margin

/** Draws one knob whose arc square has side `diameter`, 10 pixels in from the top left of a transparent
    image; its centre is at 11 + diameter / 2 on both axes. */
juce::Image drawKnob (VeskLookAndFeel& lookAndFeel, int diameter, float sliderPos, juce::Colour fill)
{
    // The slider is never shown or sized; it only carries the fill colour that drawRotarySlider
    // reads by colour ID.
    juce::Slider slider;
    slider.setColour (juce::Slider::rotarySliderFillColourId, fill);
    // For a diameter of 50 the image is 72 x 72, which leaves 10 clear pixels on every side of the
    // 52-pixel bounds.
    juce::Image image (juce::Image::ARGB, diameter + 2 + 2 * knobOrigin, diameter + 2 + 2 * knobOrigin, true);
    juce::Graphics g (image);
    lookAndFeel.drawRotarySlider (g, knobOrigin, knobOrigin, diameter + 2, diameter + 2, sliderPos, startAngle, endAngle, slider);
    return image;
}

/** Coverage of the left half of one pixel row, in pixels: the width of the arc's stroke where the arc is
    vertical (nine o'clock). */
float coverageLeftOf (const juce::Image& image, int row)
{
    float sum = 0.0f;
    // Only the columns left of the image's middle are summed, so the ring's right side never
    // counts; for diameter 50 these are columns 0 to 35, up to the centre at 36. The partial
    // alphas of antialiased edge pixels add up to the fractional part of the width.
    for (int x = 0; x < image.getWidth() / 2; ++x)
        sum += image.getPixelAt (x, row).getFloatAlpha();
    return sum;
}
} // namespace

// The expected stroke is the larger of 3.5 and 0.075 * diameter: 50 gives 3.75 and 80 gives 6.0,
// while 46 (3.45) and 30 (2.25) both stay at 3.5.
TEST (VeskLookAndFeel, KnobStrokeIsThreeAndAHalfUntilSevenAndAHalfPercentOfTheDiameterIsWider)
{
    VeskLookAndFeel lookAndFeel;
    struct Case
    {
        int diameter;
        float stroke;
    };
    // 50 is the main knob row (52 wide, reduced by 1 on each side); 46 is just under 3.5 / 0.075.
    for (const auto& c : { Case { 50, 3.75f }, Case { 46, 3.5f }, Case { 30, 3.5f }, Case { 80, 6.0f } })
    {
        // At zero the value arc is empty, so the row at nine o'clock crosses only the track, and
        // the fill colour cannot change the measured width.
        const auto image = drawKnob (lookAndFeel, c.diameter, 0.0f, Theme::triggerOn);
        // The centre lies on a pixel boundary; the rows on either side of it average to the stroke width.
        const int centreRow = knobOrigin + 1 + c.diameter / 2;
        // For diameter 50, centreRow is 36, so rows 35 and 36 are averaged; the tolerance of 0.08
        // pixels leaves room for antialiasing.
        const float width = 0.5f * (coverageLeftOf (image, centreRow - 1) + coverageLeftOf (image, centreRow));
        EXPECT_NEAR (width, c.stroke, 0.08f) << "diameter " << c.diameter;
    }
}

TEST (VeskLookAndFeel, KnobFillFallsBackToTheIndicatorOnlyForTransparentBlack)
{
    VeskLookAndFeel lookAndFeel;
    struct Case
    {
        juce::Colour fill;
        juce::Colour shown;
    };
    // Only fully transparent black falls back to the indicator colour; the red with zero alpha
    // shows that a zero alpha alone does not trigger the fallback.
    const Case cases[] = { { juce::Colours::transparentBlack, Theme::knobIndicator },
                           { Theme::triggerOn, Theme::triggerOn },
                           // A transparent colour that is not black is used as it is: the track shows through.
                           { juce::Colour (0x00ff0000), Theme::knobTrack } };
    for (const auto& c : cases)
    {
        // Full value: the value arc covers the whole track; sample the middle of the stroke at nine o'clock.
        const auto image = drawKnob (lookAndFeel, 50, 1.0f, c.fill);
        // For diameter 50 the centre is at (36, 36); pixel (11, 36) has its middle 24.5 pixels
        // left of it, just below the horizontal through the centre.
        EXPECT_COLOUR_NEAR (image.getPixelAt (knobOrigin + 1, knobOrigin + 26), c.shown);
    }
}

TEST (VeskLookAndFeel, AtZeroTheValueShowsOnlyAsTheThumbAtTheStartAngle)
{
    VeskLookAndFeel lookAndFeel;
    const auto image = drawKnob (lookAndFeel, 50, 0.0f, Theme::swellAccent);
    // The sampled points lie 24.5 pixels from the centre at 36 (11 + 50 / 2), the same distance as
    // the nine o'clock pixel in the test above.
    const float radius = 24.5f, centre = knobOrigin + 26.0f;
    const auto thumbAt = [&] (float angle)
    { return juce::Point<int> ((int) (centre + radius * std::sin (angle)), (int) (centre - radius * std::cos (angle))); };
    const auto thumb = thumbAt (startAngle);
    EXPECT_COLOUR_NEAR (image.getPixelAt (thumb.x, thumb.y), Theme::swellAccent);
    // 2π is twelve o'clock, pixel (36, 11); with the value at zero this pixel must show the track,
    // not the accent.
    const auto top = thumbAt (juce::MathConstants<float>::twoPi);
    EXPECT_COLOUR_NEAR (image.getPixelAt (top.x, top.y), Theme::knobTrack);
}

TEST (VeskLookAndFeel, LabelsDrawInOneFixedFontAtHalfAlphaWhenDisabled)
{
    VeskLookAndFeel lookAndFeel;
    juce::Label label ({}, "HHHH");
    label.setLookAndFeel (&lookAndFeel);
    label.setBounds (0, 0, 120, 60);
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    label.setFont (juce::Font (40.0f)); // not used for drawing

    // Returns the strongest alpha of any pixel and the number of rows between the first and last
    // inked row. Capital H has no descenders, so that span is the capital height. An image with no
    // ink gives -60.
    const auto inkOf = [&]
    {
        juce::Image image (juce::Image::ARGB, 120, 60, true);
        juce::Graphics g (image);
        lookAndFeel.drawLabel (g, label);
        int strongestAlpha = 0, top = 60, bottom = -1;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x)
                if (const int alpha = image.getPixelAt (x, y).getAlpha(); alpha > 0)
                {
                    strongestAlpha = juce::jmax (strongestAlpha, alpha);
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }
        return std::make_pair (strongestAlpha, bottom - top + 1);
    };

    const auto [enabledAlpha, capitalHeight] = inkOf();
    // A strong enabled alpha makes the halving below measurable: 255 must drop to about 127.5,
    // within 1.
    EXPECT_GT (enabledAlpha, 200);
    EXPECT_LE (capitalHeight, 13); // a 13-pixel font, not the label's own 40

    // The strongest text pixel keeps its coverage; only the colour's alpha halves.
    label.setEnabled (false);
    EXPECT_NEAR (inkOf().first, enabledAlpha * 0.5f, 1.0f);
    // Detaching means the label no longer points at the look-and-feel when the test ends.
    label.setLookAndFeel (nullptr);
}

TEST (VeskLookAndFeel, ALabelBeingEditedShowsOnlyItsBackground)
{
    VeskLookAndFeel lookAndFeel;
    juce::Label label ({}, "HHHH");
    label.setLookAndFeel (&lookAndFeel);
    label.setBounds (0, 0, 80, 24);
    label.setColour (juce::Label::backgroundColourId, Theme::surface);
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    // drawLabel is called directly below, so the image holds only its output and not the editor
    // child's painting.
    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());

    juce::Image image (juce::Image::ARGB, 80, 24, true);
    juce::Graphics g (image);
    lookAndFeel.drawLabel (g, label);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ (image.getPixelAt (x, y), Theme::surface) << x << ", " << y;
    label.setLookAndFeel (nullptr);
}

TEST (VeskLookAndFeel, SliderValueBoxesTypeInMenloThirteen)
{
    VeskLookAndFeel lookAndFeel;
    juce::Slider slider;
    // createSliderTextBox returns a new label that the caller owns; the unique_ptr deletes it at
    // the end of the test.
    std::unique_ptr<juce::Label> textBox (lookAndFeel.createSliderTextBox (slider));
    EXPECT_EQ (textBox->getFont().getTypefaceName(), "Menlo");
    EXPECT_FLOAT_EQ (textBox->getFont().getHeight(), 13.0f);
}

TEST (PowerButton, OffIsAMutedRingOnAddsTheAccentDotAndHoverChangesNothing)
{
    PowerButton button (Theme::shapeAccent);
    button.setBounds (0, 0, 18, 18);
    // paintButton is called directly with the highlight and down flags, so hover and press are
    // drawn without any mouse events.
    const auto draw = [&] (bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, 18, 18, true);
        juce::Graphics g (image);
        button.paintButton (g, highlighted, down);
        return image;
    };
    const auto samePixels = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    // Area 14 x 14 from (2, 2); the ring is drawn on the square reduced by 1, so its stroke is centred at x = 3.
    const auto off = draw (false, false);
    // When off, the centre (9, 9) stays fully transparent, so no dot is drawn.
    EXPECT_EQ (off.getPixelAt (9, 9).getAlpha(), 0);
    // The alpha is forced to 255 so that only the colour is compared, because the ring's pixel at
    // x = 3 may be only partly covered.
    EXPECT_COLOUR_NEAR (off.getPixelAt (3, 9).withAlpha ((juce::uint8) 255), Theme::textMuted);
    // Off and both highlighted and pressed must match plain off pixel for pixel.
    EXPECT_TRUE (samePixels (off, draw (true, true)));

    button.setToggleState (true, juce::dontSendNotification);
    const auto on = draw (false, false);
    EXPECT_COLOUR_NEAR (on.getPixelAt (9, 9), Theme::shapeAccent);
    EXPECT_COLOUR_NEAR (on.getPixelAt (3, 9).withAlpha ((juce::uint8) 255), Theme::shapeAccent);
    // In the on state only the highlighted drawing is compared; the pressed one is not drawn here.
    EXPECT_TRUE (samePixels (on, draw (true, false)));
}

TEST (VeskLookAndFeel, WhatTheFrameworkDrawsTakesItsColoursFromThePalette)
{
    // The editor's fourteen palette colours, and the two it adds for text.
    const juce::Colour palette[] = { Theme::background,    Theme::surface,       Theme::surfaceRaised, Theme::border,
                                     Theme::borderLight,   Theme::textPrimary,   Theme::textSecondary, Theme::textMuted,
                                     Theme::knobTrack,     Theme::knobIndicator, Theme::swellAccent,   Theme::shapeAccent,
                                     Theme::triggerOn,     Theme::triggerOff,    Theme::swellAccentText, Theme::textOnAccent };
    // std::find compares exactly, alpha included, so a palette colour at another alpha counts as
    // outside the palette.
    const auto inPalette = [&] (juce::Colour colour) { return std::find (std::begin (palette), std::end (palette), colour) != std::end (palette); };

    VeskLookAndFeel lookAndFeel;
    struct Use
    {
        const char* name;
        int colourId;
    };
    const Use uses[] = {
        { "menu face", juce::PopupMenu::backgroundColourId },
        { "menu text", juce::PopupMenu::textColourId },
        { "menu header", juce::PopupMenu::headerTextColourId },
        { "menu highlight", juce::PopupMenu::highlightedBackgroundColourId },
        { "menu highlighted text", juce::PopupMenu::highlightedTextColourId },
        { "tooltip face", juce::TooltipWindow::backgroundColourId },
        { "tooltip text", juce::TooltipWindow::textColourId },
        { "tooltip outline", juce::TooltipWindow::outlineColourId },
        { "value bubble face", juce::BubbleComponent::backgroundColourId },
        { "value bubble outline", juce::BubbleComponent::outlineColourId },
        { "typing face", juce::TextEditor::backgroundColourId },
        { "typing text", juce::TextEditor::textColourId },
        { "typing selection", juce::TextEditor::highlightColourId },
        { "typing selected text", juce::TextEditor::highlightedTextColourId },
        { "typing outline", juce::TextEditor::outlineColourId },
        { "typing focused outline", juce::TextEditor::focusedOutlineColourId },
        { "caret", juce::CaretComponent::caretColourId },
        { "label being edited", juce::Label::backgroundWhenEditingColourId },
        { "label text being edited", juce::Label::textWhenEditingColourId },
        { "slider thumb", juce::Slider::thumbColourId },
        { "box text", juce::ComboBox::textColourId },
    };
    // On failure the message names the use and prints the colour that was found, with its alpha.
    for (const auto& use : uses)
        EXPECT_TRUE (inPalette (lookAndFeel.findColour (use.colourId))) << use.name << ": "
                                                                         << lookAndFeel.findColour (use.colourId).toDisplayString (true);

    // Text on the menus and tooltips is readable.
    EXPECT_GE (UiTest::contrastRatio (lookAndFeel.findColour (juce::PopupMenu::textColourId),
                                      lookAndFeel.findColour (juce::PopupMenu::backgroundColourId)),
               4.5);
    // A highlighted item pairs its own text and face colours, so it gets its own contrast check.
    EXPECT_GE (UiTest::contrastRatio (lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId),
                                      lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId)),
               4.5);
    EXPECT_GE (UiTest::contrastRatio (lookAndFeel.findColour (juce::TooltipWindow::textColourId),
                                      lookAndFeel.findColour (juce::TooltipWindow::backgroundColourId)),
               4.5);
}

TEST (VeskLookAndFeel, ABoxWithNothingPickedShowsItsPlaceholderReadably)
{
    VeskLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    // The box takes its colours from setBoxColours with textPrimary, and the placeholder must
    // still reach 4.5:1 against the surface colour.
    VeskLookAndFeel::setBoxColours (box, Theme::textPrimary);
    box.addItem ("One", 1);
    box.setTextWhenNothingSelected ("Preset");
    box.setBounds (0, 0, 180, 26);
    const auto image = UiTest::paint (box);
    // The measured region is the left 140 x 20 of the 180 x 26 box, 3 pixels in from its top left.
    EXPECT_GE (UiTest::inkContrast (image, { 3, 3, 140, 20 }, Theme::surface), 4.5);
    box.setLookAndFeel (nullptr);
}
