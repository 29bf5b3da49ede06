// The system's words for an error, which the messages put inside their own sentences.
#include "state/SystemError.h"

#include <gtest/gtest.h>

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <cerrno>
#endif

TEST (SystemError, TheWordsFitInsideASentence)
{
#if JUCE_WINDOWS
    for (const DWORD error : { ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ERROR_PATH_NOT_FOUND })
    {
        ::SetLastError (error);
        const auto words = lastSystemError();
        EXPECT_TRUE (words.isNotEmpty() && words == words.trim() && ! words.endsWithChar ('.')) << "\"" << words << "\"";
    }
    // A code the system has no words for (one that programs may define for themselves).
    ::SetLastError (0x2000ffff);
    EXPECT_EQ (lastSystemError(), "Windows error 536936447");
#else
    errno = ENOSPC;
    EXPECT_EQ (lastSystemError(), "No space left on device");
#endif
}
