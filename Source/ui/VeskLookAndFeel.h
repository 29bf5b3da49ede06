#pragma once

#include "compat/FontOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's look and feel: arc knobs with a round thumb, one fixed font for every label, and a
    monospaced typing font in slider value boxes. Everything else is LookAndFeel_V4's. */
class VeskLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VeskLookAndFeel();
    ~VeskLookAndFeel() override;

    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;

    /** The editor's text face, "Avenir Next", in a named style ("Medium", "Heavy") with extra kerning. */
    static juce::Font textFont (float height, const juce::String& style, float extraKerning = 0.0f);

    /** The editor's combo-box colours; only the text colour differs between boxes. */
    static void setBoxColours (juce::ComboBox& box, juce::Colour text);

    /** Stroke width of a knob whose arc fits a square of side `diameter`: thinner knobs keep 3.5. */
    static float knobStrokeWidth (float diameter) noexcept;
};
