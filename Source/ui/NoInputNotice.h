#pragma once

#include "ui/QuietSpell.h"

#include <juce_core/juce_core.h>

#include <cstdint>

/** The onset view's one-line notice while nothing reaches the track's input for three seconds: the
    blocks that arrive hold only silence (under the quietest threshold), or no blocks arrive at all
    (the audio is not running). The stand-alone's line says where its input is turned on. */
class NoInputNotice
{
public:
    static constexpr double shownAfterMs = 3000.0;
    static constexpr const char* plugInText = "No input signal";
    static constexpr const char* standAloneText =
        "No input signal: turn it on in Options > Audio/MIDI Settings... (untick \"Mute audio input\")";

    explicit NoInputNotice (bool inStandAlone) : text (inStandAlone ? standAloneText : plugInText) {}

    /** The notice at `nowMs` (empty: none), given the processor's count of blocks so far and the
        engine's input level. */
    juce::String update (std::uint32_t blocksArrived, float inputLevel, double nowMs);

private:
    const char* const text;
    std::uint32_t blocksSeen = 0;
    QuietSpell silence;
};
