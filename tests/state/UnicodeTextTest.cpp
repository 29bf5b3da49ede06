/*
 * Checks that UnicodeText::composed returns text in composed normal form. Each case gives its
 * input and expected output as raw UTF-8 bytes, with a description. The loop converts both with
 * fromUTF8, compares the whole strings and prints the description of any case that fails. The
 * cases cover marks composed one after another, reordered, blocked or left alone, single signs
 * mapped to letters, a composite kept decomposed, and Hangul letters joined into syllables.
 */
#include "state/UnicodeText.h"

#include <gtest/gtest.h>

TEST (UnicodeText, TextComesOutInComposedNormalForm)
{
    struct Case
    {
        const char* description;
        const char* text;     // UTF-8
        const char* composed; // UTF-8
    };
    const Case cases[] = {
        { "plain text", "Kick 808", "Kick 808" },
        { "an accent as a separate mark", "Cafe\xcc\x81", "Caf\xc3\xa9" },
        { "already composed", "Caf\xc3\xa9", "Caf\xc3\xa9" },
        { "two marks, composed step by step", "e\xcc\x82\xcc\x81", "\xe1\xba\xbf" },                // ê then ế
        { "two marks out of order", "e\xcc\x82\xcc\xa3", "\xe1\xbb\x87" },                          // ệ
        { "a composed letter and a further mark", "\xc3\xaa\xcc\xa3", "\xe1\xbb\x87" },             // ê + dot below: ệ
        { "a mark blocked by one of its own class", "a\xcc\xbd\xcc\x81", "a\xcc\xbd\xcc\x81" },  // x above, then acute
        { "a mark not blocked by one of a lower class", "a\xcc\x96\xcc\x81", "\xc3\xa1\xcc\x96" },  // grave below, acute: á + grave below
        { "a mark at the very start", "\xcc\x81" "a", "\xcc\x81" "a" },
        { "a sign that is a letter by another name", "\xe2\x84\xab", "\xc3\x85" },                 // Ångström sign: Å
        { "the ohm sign", "\xe2\x84\xa6", "\xce\xa9" },
        { "a composite left decomposed", "\xe0\xa5\x98", "\xe0\xa4\x95\xe0\xa4\xbc" },              // devanagari qa
        { "Hangul letters", "\xe1\x84\x80\xe1\x85\xa1\xe1\x86\xa8", "\xea\xb0\x81" },               // ㄱ ㅏ ㄱ: 각
        { "a Hangul syllable and a final letter", "\xea\xb0\x80\xe1\x86\xa8", "\xea\xb0\x81" },
    };
    // Byte escapes fix the exact code points in the source, so the file's own text encoding cannot
    // change them.
    for (const auto& c : cases)
        EXPECT_EQ (UnicodeText::composed (juce::String::fromUTF8 (c.text)), juce::String::fromUTF8 (c.composed)) << c.description;
}
