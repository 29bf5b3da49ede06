#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

/** Helpers for the editor tests: off-screen painting, hand-made mouse events, pixel comparisons and a
    recorder of the host-side gesture traffic of one parameter. */
namespace UiTest
{
/** Paints a component and its children into a transparent image of its size. */
inline juce::Image paint (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

/** Paints only the component's own paint(), without children. */
inline juce::Image paintOwn (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paint (g);
    return image;
}

/** A mouse event at `position` in the component's coordinates, as a press started at the same place. */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, 1, false);
}

inline juce::ModifierKeys rightButton() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

/** True when every channel of the two colours differs by at most `tolerance`. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

#define EXPECT_COLOUR_NEAR(actual, expected)                                                                                               \
    EXPECT_PRED2 ([] (juce::Colour a, juce::Colour b) { return UiTest::near (a, b); }, actual, expected)                                  \
        << (actual).toDisplayString (true).toStdString() << " vs " << (expected).toDisplayString (true).toStdString()

/** Records gestures and value changes of one parameter, in the order the host sees them. */
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureRecorder (juce::AudioProcessorParameter& watched) : parameter (watched) { parameter.addListener (this); }
    ~GestureRecorder() override { parameter.removeListener (this); }

    /** "begin", "value", "end" entries; the values themselves are in `values`. */
    std::vector<std::string> events;
    std::vector<float> values;
    std::function<void()> onBegin;

private:
    void parameterValueChanged (int, float newValue) override
    {
        events.push_back ("value");
        values.push_back (newValue);
    }

    void parameterGestureChanged (int, bool starting) override
    {
        events.push_back (starting ? "begin" : "end");
        if (starting && onBegin)
            onBegin();
    }

    juce::AudioProcessorParameter& parameter;
};

inline const std::vector<std::string> oneGesture { "begin", "value", "end" };
} // namespace UiTest
