#pragma once

#include "ui/QuietSpell.h"

#include <juce_core/juce_core.h>

/** The onset view's one-line notice while the hits are to come from the key input and cannot: no key
    arrives at all, or the key has stayed under the quietest threshold for two seconds. */
class MissingKeyNotice
{
public:
    static constexpr double silenceShownAfterMs = 2000.0;
    static constexpr const char* noKeyText = "No key input: route a track to Vesk's Key input";
    static constexpr const char* silentKeyText = "The key input is silent";

    /** The notice at `nowMs` (empty: none) for what the engine last reported of the key. */
    juce::String update (bool listensToKey, bool keyArrived, float keyLevel, double nowMs);

private:
    QuietSpell silence;
};
