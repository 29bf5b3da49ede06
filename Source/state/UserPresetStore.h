#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** The player's own presets: one file per preset in one folder, each holding the processor's whole
    state block (the bytes getStateInformation writes, so a preset file also works as a saved state).
    Names come from users; a name is only ever the file's name inside the folder, never a path.
    Runs on the message thread (or a command-line tool's main thread), never on the audio thread. */
class UserPresetStore
{
public:
    static constexpr const char* fileExtension = ".vpreset";
    static constexpr int longestName = 64;
    /** A file name holds 255 bytes on the usual file systems (ext4, Btrfs, XFS, tmpfs; vfat and exFAT
        count 255 UTF-16 units, never more than the UTF-8 bytes), less the extension. */
    static constexpr int longestNameInBytes = 255 - (int) std::char_traits<char>::length (fileExtension);

    /** `$XDG_DATA_HOME/Vesk/Presets`, or `~/.local/share/Vesk/Presets` when that variable is unset,
        empty or not an absolute path (as the XDG base directory rules say). */
    static juce::File defaultFolder();

    explicit UserPresetStore (juce::File presetFolder = defaultFolder());

    const juce::File& folder() const noexcept { return presetFolder; }

    /** The form in which a name is saved, listed and looked up: composed (NFC, so an accent typed as
        a separate mark is the same name), without ordinary spaces at either end. */
    static juce::String normalisedName (const juce::String& name);

    /** Why `name` (normalised) cannot name a preset, or an empty text when it can: it must not be
        empty, hold more than longestName characters or longestNameInBytes bytes of UTF-8, start with a
        dot, hold a path separator or a character other systems refuse in file names, a control
        character, a space other than the ordinary one, an invisible character (a variation selector,
        a joiner or a tag only where it belongs to an emoji), or be a factory preset's name (any case). */
    static juce::String problemWithName (const juce::String& name);

    /** The presets in the folder, normalised and sorted ignoring case; two files whose names
        normalise alike are one preset. Hidden files, files of other kinds and files whose names a
        preset may not have are left out. */
    juce::StringArray names() const;

    /** The file holding preset `name`: the exact (normalised) name first, else one that differs only
        in case; juce::File() when there is none. */
    juce::File fileFor (const juce::String& name) const;

    /** Writes `state` as preset `name`, replacing a preset of that name (any case) at once and whole
        (DurableFile::replace): a failed save (a full disk, say) leaves the old preset as it was, and
        another program saving or loading it meanwhile finds one whole preset. */
    juce::Result save (const juce::String& name, const juce::MemoryBlock& state) const;

    /** Reads preset `name` into `state`, ready for setStateInformation. The saved "bypass" setting is
        left out, so loading a preset never bypasses (or un-bypasses) the effect. Fails with a message
        for a missing, unreadable, damaged or foreign file, and without reading it for a device, a
        pipe or a file far too large, leaving `state` empty. */
    juce::Result load (const juce::String& name, juce::MemoryBlock& state) const;

    juce::Result remove (const juce::String& name) const;

    /** Renames preset `oldName` to `newName` in one step; refuses a name another preset already has. */
    juce::Result rename (const juce::String& oldName, const juce::String& newName) const;

private:
    struct StoredPreset
    {
        juce::String name; ///< normalised
        juce::File file;
    };

    /** The presets in the folder, sorted as names() lists them; of two files whose names normalise
        alike, the one already named in normalised form comes first. */
    std::vector<StoredPreset> storedPresets() const;

    juce::File fileNamed (const juce::String& name) const;

    juce::File presetFolder;
};
