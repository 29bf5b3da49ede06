#include "state/UserPresetStore.h"

#include "params/ParameterList.h"
#include "state/FactoryPresets.h"
#include "state/StateXml.h"
#include "state/VeskStateKeys.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// A preset is a few kilobytes; anything far larger is not one and is not read into memory.
constexpr juce::int64 largestPresetFileSize = 1024 * 1024;
constexpr size_t envelopeHeaderSize = 8;

juce::Result failure (const juce::String& message) { return juce::Result::fail (message); }

juce::String quoted (const juce::String& name) { return "\"" + name + "\""; }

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

/** Writes `bytes` to `file` and makes sure they reached the disk before the caller renames it. */
bool writeDurably (const juce::File& file, const juce::MemoryBlock& bytes)
{
    if (! file.deleteFile())
        return false;
    {
        juce::FileOutputStream stream (file);
        if (stream.failedToOpen() || ! stream.write (bytes.getData(), bytes.getSize()))
            return false;
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync (descriptor) == 0;
    ::close (descriptor);
    return synced;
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

juce::String UserPresetStore::problemWithName (const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return "A preset needs a name.";
    if (trimmed.length() > longestName)
        return "A preset name has at most " + juce::String (longestName) + " characters.";
    if (trimmed.startsWithChar ('.'))
        return "A preset name cannot start with a dot.";
    for (const auto character : trimmed)
        if (character < 0x20 || character == 0x7f || juce::String ("/\\:*?\"<>|").containsChar (character))
            return "A preset name cannot hold / \\ : * ? \" < > | or control characters.";
    for (const auto& preset : getVeskFactoryPresets())
        if (trimmed.equalsIgnoreCase (preset.name))
            return quoted (preset.name) + " is a factory preset's name.";
    return {};
}

juce::File UserPresetStore::fileNamed (const juce::String& trimmedName) const
{
    return presetFolder.getChildFile (trimmedName + fileExtension);
}

juce::StringArray UserPresetStore::names() const
{
    juce::StringArray found;
    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension))
        if (const auto name = file.getFileNameWithoutExtension(); problemWithName (name).isEmpty() && name == name.trim())
            found.add (name);
    found.sort (true);
    return found;
}

juce::File UserPresetStore::fileFor (const juce::String& name) const
{
    const auto trimmed = name.trim();
    if (problemWithName (trimmed).isNotEmpty())
        return {};
    const auto stored = names();
    const int index = stored.contains (trimmed) ? stored.indexOf (trimmed) : stored.indexOf (trimmed, true);
    return index < 0 ? juce::File() : fileNamed (stored[index]);
}

juce::Result UserPresetStore::save (const juce::String& name, const juce::MemoryBlock& state) const
{
    if (const auto problem = problemWithName (name); problem.isNotEmpty())
        return failure (problem);
    if (const auto created = presetFolder.createDirectory(); created.failed())
        return failure ("Cannot create the preset folder " + presetFolder.getFullPathName() + " (" + created.getErrorMessage() + ").");

    const auto existing = fileFor (name);
    const auto target = existing != juce::File() ? existing : fileNamed (name.trim());
    const auto temporary = presetFolder.getChildFile ("." + target.getFileName() + ".partial");
    if (! writeDurably (temporary, state) || ! temporary.replaceFileIn (target))
    {
        temporary.deleteFile();
        return failure ("Cannot write the preset " + quoted (name.trim()) + " in " + presetFolder.getFullPathName() + ".");
    }
    return juce::Result::ok();
}

juce::Result UserPresetStore::load (const juce::String& name, juce::MemoryBlock& state) const
{
    state.reset();
    const auto file = fileFor (name);
    if (file == juce::File())
        return failure ("There is no preset " + quoted (name.trim()) + ".");

    const auto unusable = [&] (const juce::String& why) { return failure ("The preset " + quoted (file.getFileName()) + " cannot be loaded: " + why + "."); };
    if (file.getSize() > largestPresetFileSize)
        return unusable ("it is far too large to be a Vesk preset");
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return unusable ("it cannot be read");

    std::unique_ptr<juce::XmlElement> xml;
    if (const auto problem = problemWithPresetBytes (bytes, xml); problem.isNotEmpty())
        return unusable (problem);

    auto* parameters = xml->getChildByName (VeskStateKeys::kApvts.toString());
    while (auto* bypassEntry = parameters->getChildByAttribute ("id", ProcessorParameters::bypass.id))
        parameters->removeChildElement (bypassEntry, true);
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    return juce::Result::ok();
}

juce::Result UserPresetStore::remove (const juce::String& name) const
{
    const auto file = fileFor (name);
    if (file == juce::File())
        return failure ("There is no preset " + quoted (name.trim()) + ".");
    if (! file.deleteFile())
        return failure ("Cannot delete " + file.getFullPathName() + ".");
    return juce::Result::ok();
}

juce::Result UserPresetStore::rename (const juce::String& oldName, const juce::String& newName) const
{
    const auto file = fileFor (oldName);
    if (file == juce::File())
        return failure ("There is no preset " + quoted (oldName.trim()) + ".");
    if (const auto problem = problemWithName (newName); problem.isNotEmpty())
        return failure (problem);

    const auto target = fileNamed (newName.trim());
    if (const auto clash = fileFor (newName); clash != juce::File() && clash != file)
        return failure ("There is already a preset " + quoted (clash.getFileNameWithoutExtension()) + ".");
    if (! file.moveFileTo (target))
        return failure ("Cannot rename " + file.getFullPathName() + ".");
    return juce::Result::ok();
}
