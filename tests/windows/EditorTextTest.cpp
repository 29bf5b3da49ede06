// Windows puts a stand-in of its own in place of a face it lacks: the editor's text must come out in
// the face the build carries, measured as Linux measures it, not in whatever Windows picks.
#include "ui/TextFamily.h"
#include "ui/VeskLookAndFeel.h"

#include <gtest/gtest.h>

TEST (EditorText, CaptionsAreMeasuredInTheCarriedFace)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    ASSERT_TRUE (TextFamily::isAvailable());

    const juce::String caption ("PROBABILITY");
    constexpr float height = 11.0f;
    const auto carried = juce::Font (TextFamily::name, TextFamily::style, height).getStringWidthFloat (caption);
    const auto standIn = juce::Font ("Avenir Next", height, juce::Font::plain).getStringWidthFloat (caption);
    // Were the carried face not known to the system, Windows would stand in for both alike.
    ASSERT_NE (carried, standIn);

    EXPECT_EQ (VeskLookAndFeel::textFont (height, TextFamily::style).getStringWidthFloat (caption), carried);
}
