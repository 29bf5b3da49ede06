#pragma once

#include <juce_core/juce_core.h>

/** The player's own presets: one file per preset in one folder, each holding the processor's whole
    state block (the bytes getStateInformation writes, so a preset file also works as a saved state).
    Names come from users; a name is only ever the file's name inside the folder, never a path.
    Runs on the message thread (or a command-line tool's main thread), never on the audio thread. */
class UserPresetStore
{
public:
    static constexpr const char* fileExtension = ".vpreset";
    static constexpr int longestName = 64;

    /** `$XDG_DATA_HOME/Vesk/Presets`, or `~/.local/share/Vesk/Presets` when that variable is unset,
        empty or not an absolute path (as the XDG base directory rules say). */
    static juce::File defaultFolder();

    explicit UserPresetStore (juce::File presetFolder = defaultFolder());

    const juce::File& folder() const noexcept { return presetFolder; }

    /** Why `name` (taken trimmed) cannot name a preset, or an empty text when it can: it must not be
        empty or longer than longestName, start with a dot, hold a path separator or a character other
        systems refuse in file names, a control character, or be a factory preset's name (any case). */
    static juce::String problemWithName (const juce::String& name);

    /** The presets in the folder, sorted ignoring case. Hidden files, files of other kinds and files
        whose names a preset may not have are left out. */
    juce::StringArray names() const;

    /** The file holding preset `name`: the exact name first, else one that differs only in case;
        juce::File() when there is none. */
    juce::File fileFor (const juce::String& name) const;

    /** Writes `state` as preset `name`, replacing a preset of that name (any case). The bytes go to a
        hidden temporary file that is renamed over the preset only once written whole, so a preset is
        never half-written. */
    juce::Result save (const juce::String& name, const juce::MemoryBlock& state) const;

    /** Reads preset `name` into `state`, ready for setStateInformation. The saved "bypass" setting is
        left out, so loading a preset never bypasses (or un-bypasses) the effect. Fails with a message
        for a missing, unreadable, damaged or foreign file, leaving `state` empty. */
    juce::Result load (const juce::String& name, juce::MemoryBlock& state) const;

    juce::Result remove (const juce::String& name) const;

    /** Renames preset `oldName` to `newName`; refuses a name another preset already has. */
    juce::Result rename (const juce::String& oldName, const juce::String& newName) const;

private:
    juce::File fileNamed (const juce::String& trimmedName) const;

    juce::File presetFolder;
};
