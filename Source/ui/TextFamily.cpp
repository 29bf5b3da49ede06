/*
 * Reports once per process whether the fallback text face can be used. On Windows it loads the
 * font bytes carried in the binary into the process; elsewhere it asks the system for the face's
 * installed styles.
 */
#include "ui/TextFamily.h"

#if defined(_WIN32)
    #include "VeskFonts.h"
    #include <windows.h>
#endif

bool TextFamily::isAvailable()
{
    // The static's lambda runs only on the first call, so registration happens once.
    static const bool available = []
    {
#if defined(_WIN32)
        DWORD facesAdded = 0;
        return AddFontMemResourceEx (const_cast<char*> (VeskFonts::DejaVuSans_ttf), (DWORD) VeskFonts::DejaVuSans_ttfSize,
                                     nullptr, &facesAdded)
                   != nullptr
               && facesAdded > 0;
#else
        return juce::Font::findAllTypefaceStyles (name).contains (style);
#endif
    }();
    return available;
}
