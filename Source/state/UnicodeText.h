#pragma once

#include <juce_core/juce_core.h>

/** The few Unicode facts that names typed by people need and JUCE 7 does not offer. */
namespace UnicodeText
{
/** `text` in the composed normal form (NFC): "e" followed by a combining acute accent becomes "é",
    so the same name typed or stored either way is the same text. */
juce::String composed (const juce::String& text);

/** A format character (general category Cf): invisible, it changes how the text around it shows
    (zero-width spaces and joiners, direction marks, the soft hyphen, the byte order mark, tags). */
bool isFormatCharacter (juce::juce_wchar character) noexcept;

/** A space, line or paragraph separator other than the ordinary space (the no-break space, the em
    space, the ideographic space ...). */
bool isSpecialSeparator (juce::juce_wchar character) noexcept;
} // namespace UnicodeText
