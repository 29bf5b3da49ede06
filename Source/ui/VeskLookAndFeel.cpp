#include "ui/VeskLookAndFeel.h"

#include "ui/TextFamily.h"
#include "ui/Theme.h"

#include <cmath>

namespace
{
/** The face the editor is designed in; where it is not installed, see pinFallbackTypeface. */
const juce::String designTypeface ("Avenir Next");

/** On Linux a missing typeface is drawn glyph by glyph in the fallback typeface. Left to JUCE, that is
    whichever of its preferred sans-serif families the system has (Liberation Sans, which Wine brings,
    before DejaVu Sans), so the captions' widths would change with the fonts a user happens to
    install. Wherever TextFamily is available it is the fallback, and the buttons' typeface
    (getTextButtonFont). Done before the first font is made, whoever makes it. */
void pinFallbackTypeface()
{
    static const bool pinned = []
    {
        if (! TextFamily::isAvailable())
            return false;
        juce::Font::setFallbackFontName (TextFamily::name);
        juce::Font::setFallbackFontStyle (TextFamily::style);
        return true;
    }();
    juce::ignoreUnused (pinned);
}
} // namespace

VeskLookAndFeel::VeskLookAndFeel()
{
    pinFallbackTypeface();
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxTextColourId, Theme::textPrimary);
    setColour (juce::Label::textColourId, Theme::textSecondary);
    setColour (juce::ComboBox::textColourId, Theme::textPrimary);
    setColour (juce::Slider::thumbColourId, Theme::textSecondary);

    // Menus, tooltips and value bubbles: dark faces with light text, the amber of the trigger knobs
    // marking the item under the mouse.
    setColour (juce::PopupMenu::backgroundColourId, Theme::textPrimary);
    setColour (juce::PopupMenu::textColourId, Theme::surface);
    setColour (juce::PopupMenu::headerTextColourId, Theme::triggerOn);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Theme::triggerOn);
    setColour (juce::PopupMenu::highlightedTextColourId, Theme::textPrimary);
    setColour (juce::TooltipWindow::backgroundColourId, Theme::textPrimary);
    setColour (juce::TooltipWindow::textColourId, Theme::surface);
    setColour (juce::TooltipWindow::outlineColourId, Theme::border);
    setColour (juce::BubbleComponent::backgroundColourId, Theme::textPrimary);
    setColour (juce::BubbleComponent::outlineColourId, Theme::border);

    // Typing a value: the light box face.
    setColour (juce::Label::backgroundWhenEditingColourId, Theme::surface);
    setColour (juce::Label::textWhenEditingColourId, Theme::textPrimary);
    setColour (juce::Label::outlineWhenEditingColourId, Theme::border);
    setColour (juce::TextEditor::backgroundColourId, Theme::surface);
    setColour (juce::TextEditor::textColourId, Theme::textPrimary);
    setColour (juce::TextEditor::highlightColourId, Theme::triggerOn);
    setColour (juce::TextEditor::highlightedTextColourId, Theme::textPrimary);
    setColour (juce::TextEditor::outlineColourId, Theme::border);
    setColour (juce::TextEditor::focusedOutlineColourId, Theme::textSecondary);
    setColour (juce::CaretComponent::caretColourId, Theme::textPrimary);
    setColour (juce::ComboBox::focusedOutlineColourId, Theme::textPrimary);
}

void VeskLookAndFeel::drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (Theme::textPrimary);
    g.drawRoundedRectangle (area.reduced (1.0f), 4.0f, 2.0f);
}

std::unique_ptr<juce::FocusOutline> VeskLookAndFeel::createFocusOutlineForComponent (juce::Component&)
{
    // The framework's outline is a translucent yellow; this one is the palette's darkest text colour.
    struct Ring : juce::FocusOutline::OutlineWindowProperties
    {
        juce::Rectangle<int> getOutlineBounds (juce::Component& focused) override { return focused.getScreenBounds().expanded (2); }
        void drawOutline (juce::Graphics& g, int width, int height) override
        {
            drawFocusRing (g, juce::Rectangle<int> (width, height).toFloat());
        }
    };
    return std::make_unique<juce::FocusOutline> (std::make_unique<Ring>());
}

VeskLookAndFeel::~VeskLookAndFeel() = default;

juce::Font VeskLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    if (! TextFamily::isAvailable())
        return LookAndFeel_V4::getTextButtonFont (button, buttonHeight);
    return juce::Font (TextFamily::name, TextFamily::style, juce::jmin (16.0f, (float) buttonHeight * 0.6f));
}

juce::Font VeskLookAndFeel::textFont (float height, const juce::String& style, float extraKerning)
{
    pinFallbackTypeface();
   #if JUCE_WINDOWS
    // Windows draws a typeface it lacks in a substitute of its own choosing rather than in the fallback
    // glyph by glyph: there the face is named outright.
    const auto& typeface = TextFamily::isAvailable() ? TextFamily::name : designTypeface;
   #else
    const auto& typeface = designTypeface;
   #endif
    juce::Font font = juce::FontOptions (14.0f, juce::Font::plain).withName (typeface).withHeight (height).withStyle (style);
    font.setExtraKerningFactor (extraKerning);
    return font;
}

void VeskLookAndFeel::setBoxColours (juce::ComboBox& box, juce::Colour text)
{
    box.setColour (juce::ComboBox::backgroundColourId, Theme::surface);
    box.setColour (juce::ComboBox::textColourId, text);
    box.setColour (juce::ComboBox::outlineColourId, Theme::border);
    box.setColour (juce::ComboBox::arrowColourId, Theme::textSecondary);
}

float VeskLookAndFeel::knobStrokeWidth (float diameter) noexcept { return juce::jmax (0.075f * diameter, 3.5f); }

juce::Font VeskLookAndFeel::labelFont (const juce::Label& label)
{
    return textFont (juce::jmin (13.0f, label.getFont().getHeight()), "Medium", 0.06f);
}

int VeskLookAndFeel::labelWidth (const juce::Label& label)
{
    const auto border = label.getBorderSize();
    return (int) std::ceil (labelFont (label).getStringWidthFloat (label.getText())) + border.getLeftAndRight();
}

void VeskLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    if (label.isBeingEdited())
        return;

    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = labelFont (label);
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);

    const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    const int maximumLines = juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight()));
    g.drawFittedText (label.getText(), textArea, label.getJustificationType(), maximumLines, label.getMinimumHorizontalScale());
}

void VeskLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
                                        float rotaryEndAngle, juce::Slider& slider)
{
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (1.0f);
    const float diameter = juce::jmin (bounds.getWidth(), bounds.getHeight());
    const auto centre = bounds.getCentre();
    const float radius = diameter * 0.5f - 0.5f;
    const float strokeWidth = knobStrokeWidth (diameter);
    const juce::PathStrokeType stroke (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (Theme::knobTrack);
    g.strokePath (track, stroke);

    auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    if (fill == juce::Colours::transparentBlack)
        fill = Theme::knobIndicator;

    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    juce::Path value;
    value.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, rotaryStartAngle, angle, true);
    g.setColour (fill);
    g.strokePath (value, stroke);

    const juce::Point<float> thumb (centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle));
    g.fillEllipse (juce::Rectangle<float> (strokeWidth, strokeWidth).withCentre (thumb));
}

void VeskLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    // The framework draws the placeholder in the text colour at half alpha: too faint to read.
    const auto font = labelFont (label);
    g.setColour (Theme::textSecondary);
    g.setFont (font);
    const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    g.drawFittedText (box.getTextWhenNothingSelected(), textArea, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
}

void VeskLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                        float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (! slider.isBar())
        return juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);

    // The choosers' face, corner and border (LookAndFeel_V4::drawComboBox with setBoxColours) on the
    // whole slider, not only the bar inside the framework's 1-pixel border.
    constexpr float corner = 3.0f;
    const auto box = slider.getLocalBounds().toFloat();
    g.setColour (Theme::surface);
    g.fillRoundedRectangle (box, corner);
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.fillRoundedRectangle (box.withRight (juce::jlimit (box.getX(), box.getRight(), sliderPos)).reduced (1.0f), corner - 1.0f);
    g.setColour (Theme::border);
    g.drawRoundedRectangle (box.reduced (0.5f), corner, 1.0f);
}

juce::Label* VeskLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* textBox = juce::LookAndFeel_V4::createSliderTextBox (slider);
    textBox->setFont (juce::FontOptions (14.0f, juce::Font::plain).withName ("Menlo").withHeight (13.0f));
    return textBox;
}
