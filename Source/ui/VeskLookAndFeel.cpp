#include "ui/VeskLookAndFeel.h"

#include "ui/Theme.h"

#include <cmath>

VeskLookAndFeel::VeskLookAndFeel()
{
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxTextColourId, Theme::textPrimary);
    setColour (juce::Label::textColourId, Theme::textSecondary);
    // A box with nothing selected draws its placeholder ("Preset") in this colour at half alpha; the
    // framework's default is near white, which vanishes on the light box faces.
    setColour (juce::ComboBox::textColourId, juce::Colours::black);
}

VeskLookAndFeel::~VeskLookAndFeel() = default;

juce::Font VeskLookAndFeel::textFont (float height, const juce::String& style, float extraKerning)
{
    juce::Font font = juce::FontOptions (14.0f, juce::Font::plain).withName ("Avenir Next").withHeight (height).withStyle (style);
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

void VeskLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    if (label.isBeingEdited())
        return;

    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = textFont (13.0f, "Medium", 0.06f);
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

juce::Label* VeskLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* textBox = juce::LookAndFeel_V4::createSliderTextBox (slider);
    textBox->setFont (juce::FontOptions (14.0f, juce::Font::plain).withName ("Menlo").withHeight (13.0f));
    return textBox;
}
