/*
 * Gives the system's words for an error: on Windows those for the given code, elsewhere the POSIX
 * words passed in.
 */
#include "support/SystemWords.h"

#include "state/SystemError.h"

#if JUCE_WINDOWS
#include <windows.h>
#endif

juce::String systemWords ([[maybe_unused]] const char* posixWords, [[maybe_unused]] unsigned long windowsError)
{
#if JUCE_WINDOWS
    ::SetLastError (windowsError);
    return lastSystemError();
#else
    return posixWords;
#endif
}
