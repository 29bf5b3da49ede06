#pragma once

#include <juce_core/juce_core.h>

/** Of a POSIX system's and Windows' ways to name or say a thing (a device, the words for an error),
    the one of the system the tests run on. */
inline const char* onThisSystem ([[maybe_unused]] const char* posix, [[maybe_unused]] const char* windows)
{
#if JUCE_WINDOWS
    return windows;
#else
    return posix;
#endif
}
