#include "state/SystemError.h"

#if JUCE_WINDOWS
    #include <windows.h>

juce::String lastSystemError()
{
    const auto error = ::GetLastError();
    wchar_t* text = nullptr;
    const auto length = ::FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, error, 0, reinterpret_cast<wchar_t*> (&text), 0, nullptr);
    if (length == 0)
        return "Windows error " + juce::String ((juce::uint64) error);
    juce::String message (text, (size_t) length);
    ::LocalFree (text);
    // Windows ends its sentences with a full stop and a line break; the callers put the words inside
    // their own sentences, as they do the POSIX ones.
    return message.trimEnd().trimCharactersAtEnd (".");
}
#else
    #include <cerrno>
    #include <system_error>

juce::String lastSystemError() { return std::generic_category().message (errno); }
#endif
