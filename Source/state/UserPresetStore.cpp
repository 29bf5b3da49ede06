#include "state/UserPresetStore.h"

#include "dsp/ProcessorParameters.h"
#include "state/BoundedFileRead.h"
#include "state/DurableFile.h"
#include "state/FactoryPresets.h"
#include "state/StateXml.h"
#include "state/UnicodeText.h"
#include "state/VeskStateKeys.h"

#include <algorithm>

namespace
{
// A preset is a few kilobytes; anything far larger is not one and is not read into memory.
constexpr size_t largestPresetFileSize = 1024 * 1024;
constexpr size_t envelopeHeaderSize = 8;

juce::Result failure (const juce::String& message) { return juce::Result::fail (message); }

juce::String quoted (const juce::String& name) { return "\"" + name + "\""; }

juce::Result noPresetNamed (const juce::String& name) { return failure ("There is no preset " + quoted (UserPresetStore::normalisedName (name)) + "."); }

/** Why the bytes of a preset file are not a Vesk state, or an empty text. `xml` receives the document. */
juce::String problemWithPresetBytes (const juce::MemoryBlock& bytes, std::unique_ptr<juce::XmlElement>& xml)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    if (bytes.getSize() <= envelopeHeaderSize || std::memcmp (data, "VC2!", 4) != 0)
        return "it is not a Vesk preset file";

    // The state block holds the text's length and ends with a zero byte after the text: a file cut
    // short (which JUCE's lenient parser might still read as half a state) or run on is refused.
    const auto textLength = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (data + 4));
    if (textLength <= 0 || (size_t) textLength + 1 > bytes.getSize() - envelopeHeaderSize)
        return "the file is damaged (cut short)";
    if ((size_t) textLength + 1 != bytes.getSize() - envelopeHeaderSize || data[bytes.getSize() - 1] != 0)
        return "the file is damaged (it does not end where its header says)";

    const auto* text = data + envelopeHeaderSize;
    if (! juce::CharPointer_UTF8::isValidString (text, textLength))
        return "the file is damaged (not text)";

    xml = readStateXml (data, (int) bytes.getSize());
    if (xml == nullptr)
        return "the file is damaged (not well-formed XML)";
    if (! xml->hasTagName (VeskStateKeys::kRoot.toString()) || xml->getChildByName (VeskStateKeys::kApvts.toString()) == nullptr)
        return "it holds no Vesk state (its root is <" + xml->getTagName() + ">)";
    return {};
}

/** Characters that show as an emoji, or can with a variation selector: the symbol blocks emoji come
    from. Wider than Unicode's list of emoji (it holds every arrow and dingbat), which does no harm
    where it only decides where joiners and selectors may stand. */
bool isPictographic (juce::juce_wchar c)
{
    return c == 0xa9 || c == 0xae || c == 0x203c || c == 0x2049 || c == 0x2122 || c == 0x2139 || (c >= 0x2190 && c <= 0x2bff)
           || c == 0x3030 || c == 0x303d || c == 0x3297 || c == 0x3299 || (c >= 0x1f000 && c <= 0x1faff);
}

bool isKeycapBase (juce::juce_wchar c) { return (c >= '0' && c <= '9') || c == '#' || c == '*'; }

bool isVariationSelector (juce::juce_wchar c) { return (c >= 0xfe00 && c <= 0xfe0f) || (c >= 0xe0100 && c <= 0xe01ef); }

bool isTag (juce::juce_wchar c) { return c >= 0xe0020 && c <= 0xe007f; }

/** Letters and marks that show nothing (Hangul fillers, the combining grapheme joiner), a known way
    of making names that look empty or like another. */
bool isBlankLetterOrMark (juce::juce_wchar c) { return c == 0x034f || c == 0x115f || c == 0x1160 || c == 0x3164 || c == 0xffa0; }

/** Why `character`, between `before` and `after` (0 at either end), cannot stand in a preset name. */
juce::String problemWithCharacter (juce::juce_wchar before, juce::juce_wchar character, juce::juce_wchar after)
{
    if (character < 0x20 || (character >= 0x7f && character < 0xa0) || juce::String ("/\\:*?\"<>|").containsChar (character))
        return "A preset name cannot hold / \\ : * ? \" < > | or control characters.";
    if (UnicodeText::isSpecialSeparator (character))
        return "A preset name cannot hold special spaces such as a no-break space; use ordinary spaces.";
    // Emoji are sequences: a selector asks for the emoji look, a joiner joins two emoji into one
    // (a woman and a microphone: a singer), tags spell a region's flag. Elsewhere they only hide.
    if (isVariationSelector (character))
        return (character == 0xfe0e || character == 0xfe0f) && (isPictographic (before) || isKeycapBase (before))
                   ? juce::String()
                   : "A preset name can hold a variation selector only right after an emoji.";
    const bool joinsEmoji = character == 0x200d && (isPictographic (before) || before == 0xfe0f) && isPictographic (after);
    const bool spellsFlag = isTag (character) && (isPictographic (before) || isTag (before));
    if (! joinsEmoji && ! spellsFlag && (UnicodeText::isFormatCharacter (character) || isBlankLetterOrMark (character)))
        return "A preset name cannot hold invisible characters such as a zero-width space.";
    return {};
}
} // namespace

juce::File UserPresetStore::defaultFolder()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto base = juce::File::isAbsolutePath (dataHome) ? juce::File (dataHome)
                                                            : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("Vesk").getChildFile ("Presets");
}

UserPresetStore::UserPresetStore (juce::File folderToUse) : presetFolder (std::move (folderToUse)) {}

juce::String UserPresetStore::normalisedName (const juce::String& name)
{
    // JUCE's trim asks the C library, whose idea of a space depends on the locale; every other space
    // is refused by problemWithName, so that a name never ends in one that does not show.
    const juce::String blanks (" \t\n\r\v\f");
    return UnicodeText::composed (name).trimCharactersAtStart (blanks).trimCharactersAtEnd (blanks);
}

juce::String UserPresetStore::problemWithName (const juce::String& name)
{
    const auto normalised = normalisedName (name);
    if (normalised.isEmpty())
        return "A preset needs a name.";
    if (normalised.length() > longestName)
        return "A preset name has at most " + juce::String (longestName) + " characters.";
    if ((int) normalised.getNumBytesAsUTF8() > longestNameInBytes)
        return "This preset name is too long to be a file name (an emoji takes the room of four letters); shorten it.";
    if (normalised.startsWithChar ('.'))
        return "A preset name cannot start with a dot.";

    juce::juce_wchar before = 0;
    for (auto next = normalised.getCharPointer(); ! next.isEmpty();)
    {
        const auto character = next.getAndAdvance();
        if (const auto problem = problemWithCharacter (before, character, *next); problem.isNotEmpty())
            return problem;
        before = character;
    }
    for (const auto& preset : getVeskFactoryPresets())
        if (normalised.equalsIgnoreCase (preset.name))
            return quoted (preset.name) + " is a factory preset's name.";
    return {};
}

juce::File UserPresetStore::fileNamed (const juce::String& name) const
{
    return presetFolder.getChildFile (name + fileExtension);
}

std::vector<UserPresetStore::StoredPreset> UserPresetStore::storedPresets() const
{
    std::vector<StoredPreset> presets;
    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension))
    {
        const auto stored = file.getFileNameWithoutExtension();
        const auto name = normalisedName (stored);
        // A name with spaces around it on disk is not one a preset may have.
        if (problemWithName (name).isEmpty() && name == UnicodeText::composed (stored))
            presets.push_back ({ name, file });
    }
    std::sort (presets.begin(), presets.end(), [this] (const StoredPreset& a, const StoredPreset& b)
               {
                   if (const int order = a.name.compareIgnoreCase (b.name); order != 0)
                       return order < 0;
                   if (const int order = a.name.compare (b.name); order != 0)
                       return order < 0;
                   return a.file == fileNamed (a.name) && b.file != fileNamed (b.name);
               });
    return presets;
}

juce::StringArray UserPresetStore::names() const
{
    juce::StringArray found;
    for (const auto& preset : storedPresets())
        if (found.isEmpty() || found[found.size() - 1] != preset.name)
            found.add (preset.name);
    return found;
}

juce::File UserPresetStore::fileFor (const juce::String& name) const
{
    const auto wanted = normalisedName (name);
    if (problemWithName (wanted).isNotEmpty())
        return {};
    const auto presets = storedPresets();
    for (const auto& preset : presets)
        if (preset.name == wanted)
            return preset.file;
    for (const auto& preset : presets)
        if (preset.name.equalsIgnoreCase (wanted))
            return preset.file;
    return {};
}

juce::Result UserPresetStore::save (const juce::String& name, const juce::MemoryBlock& state) const
{
    const auto wanted = normalisedName (name);
    if (const auto problem = problemWithName (wanted); problem.isNotEmpty())
        return failure (problem);
    if (const auto created = presetFolder.createDirectory(); created.failed())
        return failure ("Cannot create the preset folder " + presetFolder.getFullPathName() + " (" + created.getErrorMessage() + ").");

    const auto existing = fileFor (wanted);
    const auto target = existing != juce::File() ? existing : fileNamed (wanted);
    if (const auto written = DurableFile::replace (target, state); written.failed())
        return failure ("Cannot write the preset " + quoted (wanted) + " in " + presetFolder.getFullPathName() + ": " + written.getErrorMessage() + ".");
    return juce::Result::ok();
}

juce::Result UserPresetStore::load (const juce::String& name, juce::MemoryBlock& state) const
{
    state.reset();
    const auto file = fileFor (name);
    if (file == juce::File())
        return noPresetNamed (name);

    const auto unusable = [&] (const juce::String& why) { return failure ("The preset " + quoted (file.getFileName()) + " cannot be loaded: " + why + "."); };
    juce::MemoryBlock bytes;
    const auto read = BoundedFileRead::read (file, largestPresetFileSize, BoundedFileRead::Sources::regularFilesOnly, bytes);
    switch (read.problem)
    {
        case BoundedFileRead::Problem::none: break;
        case BoundedFileRead::Problem::missing: return noPresetNamed (name); // deleted since it was listed
        case BoundedFileRead::Problem::directory: return unusable ("it is a folder");
        case BoundedFileRead::Problem::notRegularFile: return unusable ("it is not a regular file (it is a device, a pipe or a socket)");
        case BoundedFileRead::Problem::tooLarge: return unusable ("it is far too large to be a Vesk preset");
        case BoundedFileRead::Problem::unreadable: return unusable ("it cannot be read (" + read.systemReason + ")");
    }

    std::unique_ptr<juce::XmlElement> xml;
    if (const auto problem = problemWithPresetBytes (bytes, xml); problem.isNotEmpty())
        return unusable (problem);

    auto* parameters = xml->getChildByName (VeskStateKeys::kApvts.toString());
    while (auto* bypassEntry = parameters->getChildByAttribute ("id", ProcessorParameters::bypass.id))
        parameters->removeChildElement (bypassEntry, true);
    writeStateXml (*xml, state);
    return juce::Result::ok();
}

juce::Result UserPresetStore::remove (const juce::String& name) const
{
    const auto file = fileFor (name);
    if (file == juce::File())
        return noPresetNamed (name);
    if (! file.deleteFile())
        return failure ("Cannot delete " + file.getFullPathName() + ".");
    return juce::Result::ok();
}

juce::Result UserPresetStore::rename (const juce::String& oldName, const juce::String& newName) const
{
    const auto file = fileFor (oldName);
    if (file == juce::File())
        return noPresetNamed (oldName);
    const auto wanted = normalisedName (newName);
    if (const auto problem = problemWithName (wanted); problem.isNotEmpty())
        return failure (problem);
    if (const auto clash = fileFor (wanted); clash != juce::File() && clash != file)
        return failure ("There is already a preset " + quoted (normalisedName (clash.getFileNameWithoutExtension())) + ".");

    const auto target = fileNamed (wanted);
    if (target == file)
        return juce::Result::ok();
    if (const auto renamed = DurableFile::rename (file, target); renamed.failed())
        return failure ("Cannot rename " + file.getFullPathName() + ": " + renamed.getErrorMessage() + ".");
    return juce::Result::ok();
}
