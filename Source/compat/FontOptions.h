#pragma once

#include <juce_graphics/juce_graphics.h>

#if JUCE_MAJOR_VERSION < 8
namespace juce
{
/** Stand-in for the font description type of newer JUCE versions: a name, a height and a style, turned
    into a juce::Font where it is used. Only what this program calls is provided. */
class FontOptions
{
public:
    FontOptions() = default;
    FontOptions (float fontHeight, int fontStyleFlags) : height (fontHeight), styleFlags (fontStyleFlags) {}

    FontOptions withName (const String& typefaceName) const { auto copy = *this; copy.name = typefaceName; return copy; }
    FontOptions withHeight (float fontHeight) const { auto copy = *this; copy.height = fontHeight; return copy; }
    FontOptions withStyle (const String& typefaceStyle) const { auto copy = *this; copy.style = typefaceStyle; return copy; }

    String getName() const { return name; }
    String getStyle() const { return style; }
    float getHeight() const noexcept { return height; }
    int getStyleFlags() const noexcept { return styleFlags; }

    /** A named style wins over the style flags, as it does for a font description. */
    operator Font() const
    {
        Font font = name.isEmpty() ? Font (height, styleFlags) : Font (name, height, styleFlags);
        if (style.isNotEmpty())
            font.setTypefaceStyle (style);
        return font;
    }

private:
    String name, style;
    float height = 14.0f;
    int styleFlags = Font::plain;
};
} // namespace juce
#endif
