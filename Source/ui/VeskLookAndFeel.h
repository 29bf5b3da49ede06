#pragma once

#include "compat/FontOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's look and feel: arc knobs with a round thumb, one font for every label, a monospaced
    typing font in slider value boxes, and the palette's colours for everything the framework draws
    (menus, tooltips, value bubbles, text entry). Everything else is LookAndFeel_V4's. */
class VeskLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VeskLookAndFeel();
    ~VeskLookAndFeel() override;

    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;
    /** A bar slider (the tempo field) is a box as the choosers are, filled from the left up to its value;
        other linear sliders are LookAndFeel_V4's. */
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label) override;
    /** The keyboard focus: a dark rounded ring around the focused control. */
    std::unique_ptr<juce::FocusOutline> createFocusOutlineForComponent (juce::Component& component) override;
    static void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area);

    /** The font every label is drawn in: "Avenir Next" Medium at 13, or smaller where the label asks
        for a smaller height. */
    static juce::Font labelFont (const juce::Label& label);

    /** The width a label needs to show its text whole, uncondensed, in its labelFont. */
    static int labelWidth (const juce::Label& label);

    /** The editor's text face, "Avenir Next", in a named style ("Medium", "Heavy") with extra kerning. */
    static juce::Font textFont (float height, const juce::String& style, float extraKerning = 0.0f);

    /** The editor's combo-box colours; only the text colour differs between boxes. */
    static void setBoxColours (juce::ComboBox& box, juce::Colour text);

    /** Stroke width of a knob whose arc fits a square of side `diameter`: thinner knobs keep 3.5. */
    static float knobStrokeWidth (float diameter) noexcept;
};
