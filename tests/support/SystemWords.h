#pragma once

#include <juce_core/juce_core.h>

/** Windows' codes for the errors the tests meet, without windows.h in every test. */
namespace WindowsError
{
constexpr unsigned long fileNotFound = 2, pathNotFound = 3, accessDenied = 5, sharingViolation = 32, fileExists = 80;
} // namespace WindowsError

/** The system's words for an error: on a POSIX system the words given, on Windows those it has for the
    error code given (Wine's words are not Windows' own). */
juce::String systemWords (const char* posixWords, unsigned long windowsError);
