#pragma once

#include <juce_core/juce_core.h>

/** The system's own words for the error that the last failed system call on this thread left (errno,
    or GetLastError() on Windows): "No space left on device", "Access is denied". */
juce::String lastSystemError();
