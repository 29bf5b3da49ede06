#include "state/UnicodeText.h"

#include "state/UnicodeTables.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{
// Hangul syllables decompose into leading consonant, vowel and optional trailing consonant, and
// compose back, by arithmetic (The Unicode Standard, section 3.12).
constexpr char32_t firstSyllable = 0xAC00, firstLeading = 0x1100, firstVowel = 0x1161, beforeFirstTrailing = 0x11A7;
constexpr char32_t leadingCount = 19, vowelCount = 21, trailingCount = 28;
constexpr char32_t syllableCount = leadingCount * vowelCount * trailingCount;

// Below the first combining mark every character is in composed form and only a mark could join it,
// so text made of such characters alone (most names) is returned as it is.
constexpr char32_t firstCombiningMark = 0x0300;

/** The entry of sorted, disjoint `ranges` that holds `character`, or nullptr. */
template <typename Ranges>
auto rangeHolding (const Ranges& ranges, char32_t character) -> decltype (std::begin (ranges))
{
    const auto found = std::lower_bound (std::begin (ranges), std::end (ranges), character,
                                         [] (const auto& range, char32_t value) { return range.last < value; });
    return found != std::end (ranges) && found->first <= character ? found : nullptr;
}

bool holdsCharacterFrom (const juce::String& text, char32_t lowest)
{
    for (const auto character : text)
        if ((char32_t) character >= lowest)
            return true;
    return false;
}

int combiningClass (char32_t character)
{
    const auto* run = rangeHolding (UnicodeTables::combiningClasses, character);
    return run != nullptr ? run->combiningClass : 0;
}

void appendDecomposed (char32_t character, std::vector<char32_t>& out)
{
    if (character >= firstSyllable && character < firstSyllable + syllableCount)
    {
        const auto index = character - firstSyllable;
        out.push_back (firstLeading + index / (vowelCount * trailingCount));
        out.push_back (firstVowel + index % (vowelCount * trailingCount) / trailingCount);
        if (const auto trailing = index % trailingCount; trailing != 0)
            out.push_back (beforeFirstTrailing + trailing);
        return;
    }

    const auto& table = UnicodeTables::decompositions;
    const auto found = std::lower_bound (std::begin (table), std::end (table), character,
                                         [] (const auto& entry, char32_t value) { return entry.composite < value; });
    if (found == std::end (table) || found->composite != character)
    {
        out.push_back (character);
        return;
    }
    appendDecomposed (found->first, out);
    if (found->second != 0)
        appendDecomposed (found->second, out);
}

/** Sorts every run of combining marks by combining class, keeping the order of marks of one class. */
void putMarksInCanonicalOrder (std::vector<char32_t>& characters)
{
    for (size_t i = 1; i < characters.size(); ++i)
    {
        const int ownClass = combiningClass (characters[i]);
        for (size_t j = i; ownClass != 0 && j > 0 && combiningClass (characters[j - 1]) > ownClass; --j)
            std::swap (characters[j], characters[j - 1]);
    }
}

struct Composition
{
    char32_t first, second, composite;
};

/** The pairs that compose, sorted by their two characters. */
const std::vector<Composition>& compositions()
{
    static const auto pairs = []
    {
        std::vector<Composition> found;
        for (const auto& entry : UnicodeTables::decompositions)
            if (entry.composes)
                found.push_back ({ entry.first, entry.second, entry.composite });
        std::sort (found.begin(), found.end(), [] (const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : a.second < b.second; });
        return found;
    }();
    return pairs;
}

/** What `first` followed by `second` composes into, or 0. */
char32_t composition (char32_t first, char32_t second)
{
    if (first >= firstLeading && first < firstLeading + leadingCount && second >= firstVowel && second < firstVowel + vowelCount)
        return firstSyllable + ((first - firstLeading) * vowelCount + (second - firstVowel)) * trailingCount;
    if (first >= firstSyllable && first < firstSyllable + syllableCount && (first - firstSyllable) % trailingCount == 0
        && second > beforeFirstTrailing && second < beforeFirstTrailing + trailingCount)
        return first + (second - beforeFirstTrailing);

    const auto& pairs = compositions();
    const auto found = std::lower_bound (pairs.begin(), pairs.end(), Composition { first, second, 0 },
                                         [] (const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : a.second < b.second; });
    return found != pairs.end() && found->first == first && found->second == second ? found->composite : 0;
}

/** Joins each mark (or Hangul part) to the last character that starts a cluster where a composite
    exists, unless a character between them has a combining class of 0 or at least the mark's own. */
void composeCanonically (std::vector<char32_t>& characters)
{
    if (characters.empty())
        return;
    constexpr int blocked = 256; // a mark at the very start has no character to join
    size_t starter = 0, kept = 1;
    int lastClass = combiningClass (characters[0]) == 0 ? 0 : blocked;
    for (size_t i = 1; i < characters.size(); ++i)
    {
        const auto character = characters[i];
        const int ownClass = combiningClass (character);
        if (const auto composite = composition (characters[starter], character);
            composite != 0 && (lastClass < ownClass || lastClass == 0))
        {
            characters[starter] = composite;
            continue;
        }
        if (ownClass == 0)
            starter = kept;
        lastClass = ownClass;
        characters[kept++] = character;
    }
    characters.resize (kept);
}
} // namespace

namespace UnicodeText
{
juce::String composed (const juce::String& text)
{
    if (! holdsCharacterFrom (text, firstCombiningMark))
        return text;

    std::vector<char32_t> characters;
    for (const auto character : text)
        appendDecomposed ((char32_t) character, characters);
    putMarksInCanonicalOrder (characters);
    composeCanonically (characters);

    std::vector<juce::juce_wchar> terminated (characters.begin(), characters.end());
    terminated.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (terminated.data()));
}

bool isFormatCharacter (juce::juce_wchar character) noexcept
{
    return rangeHolding (UnicodeTables::formatCharacters, (char32_t) character) != nullptr;
}

bool isSpecialSeparator (juce::juce_wchar character) noexcept
{
    return rangeHolding (UnicodeTables::separators, (char32_t) character) != nullptr;
}
} // namespace UnicodeText
