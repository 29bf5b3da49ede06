/*
 * Checks that a juce::FontOptions, whether built from a height and style or refined with withName,
 * withHeight and withStyle, carries those values into the juce::Font it converts to, and still
 * reports its own name and height.
 */
#include "compat/FontOptions.h"

#include <gtest/gtest.h>

TEST (FontOptions, HeightStyleAndNameReachTheFont)
{
    const juce::Font bold = juce::FontOptions (11.0f, juce::Font::bold);
    EXPECT_FLOAT_EQ (bold.getHeight(), 11.0f);
    EXPECT_TRUE (bold.isBold());

    const juce::Font named = juce::FontOptions (14.0f, juce::Font::plain).withName ("Avenir Next").withHeight (13.0f).withStyle ("Medium");
    EXPECT_EQ (named.getTypefaceName(), "Avenir Next");
    EXPECT_FLOAT_EQ (named.getHeight(), 13.0f);
    EXPECT_EQ (named.getTypefaceStyle(), "Medium");

    const auto options = juce::FontOptions (14.0f, juce::Font::plain).withName ("Menlo");
    EXPECT_EQ (options.getName(), "Menlo");
    EXPECT_FLOAT_EQ (options.getHeight(), 14.0f);
}
