#pragma once

#include <juce_core/juce_core.h>

/** The system's handle of an open file: a file descriptor on POSIX, a HANDLE on Windows (kept as what
    it is, a pointer, without windows.h in every file that holds one). */
#if JUCE_WINDOWS
using SystemHandle = void*;
constexpr SystemHandle noSystemHandle = nullptr;
#else
using SystemHandle = int;
constexpr SystemHandle noSystemHandle = -1;
#endif
