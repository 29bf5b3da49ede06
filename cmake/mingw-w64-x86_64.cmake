# Cross-builds Vesk for 64-bit Windows with Debian's MinGW-w64 (the posix-thread GCC) against
# Debian's JUCE; `make windows` uses it. The libraries Debian ships only for Linux come from
# scripts/windows/build-deps.sh, in VESK_WINDOWS_DEPS.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(VESK_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VESK_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VESK_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VESK_MINGW}-windres)

if(NOT VESK_WINDOWS_DEPS)
    set(VESK_WINDOWS_DEPS "$ENV{VESK_WINDOWS_DEPS}")
endif()
if(NOT VESK_WINDOWS_DEPS OR NOT EXISTS "${VESK_WINDOWS_DEPS}/lib/pkgconfig/fftw3f.pc")
    message(FATAL_ERROR "VESK_WINDOWS_DEPS must name the folder scripts/windows/build-deps.sh built into")
endif()
set(VESK_WINDOWS_DEPS "${VESK_WINDOWS_DEPS}" CACHE PATH "The Windows builds of libpng, libjpeg, FLAC and FFTW")
# CMake reads this file again for each check it compiles, in the same process, without the cache.
set(ENV{VESK_WINDOWS_DEPS} "${VESK_WINDOWS_DEPS}")

set(CMAKE_FIND_ROOT_PATH /usr/${VESK_MINGW} "${VESK_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${VESK_WINDOWS_DEPS}/lib/pkgconfig:/usr/${VESK_MINGW}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# JUCE's CMake package is the build machine's (its juceaide runs here); a cross-build does not look
# for packages there by itself.
file(GLOB VESK_JUCE_CONFIGS /usr/lib/*/cmake/JUCE-7.0.5/JUCEConfig.cmake)
list(GET VESK_JUCE_CONFIGS 0 VESK_JUCE_CONFIG_FILE)
get_filename_component(JUCE_DIR "${VESK_JUCE_CONFIG_FILE}" DIRECTORY CACHE)

# MinGW's GCC keeps the stack only 16-byte aligned, yet may spill AVX registers with aligned moves:
# the assembler writes every such move as an unaligned one, which is as fast on AVX processors.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

# Everything static: the plug-in and the programs import only Windows' own DLLs.
foreach(kind EXE MODULE SHARED)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endforeach()

# The tests run the Windows programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run.sh")
