#pragma once

#include <juce_graphics/juce_graphics.h>

/** The face the editor's text is drawn in wherever its own typefaces are missing: DejaVu Sans Book.
    Linux systems have it installed (Debian's fonts-dejavu-core); Windows has no such face, so the
    Windows build carries it and makes it known to the system, for this process only. */
namespace TextFamily
{
inline const juce::String name ("DejaVu Sans");
inline const juce::String style ("Book");

/** Whether text can be drawn in the face, making it known first where it is carried. */
bool isAvailable();
} // namespace TextFamily
