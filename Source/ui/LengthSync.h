#pragma once

#include "dsp/EngineTelemetry.h"
#include "dsp/ParameterSpec.h"
#include "ui/PanelKnob.h"
#include "ui/SyncButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

/** A module's length in note values. The note button beside its LENGTH knob turns the module's sync on
    (at the note value last used, "1/8" at first) and off; while sync is on the knob steps through the
    note values instead of the milliseconds, and its tooltip says how long the value lasts at the tempo
    followed and what cuts it short. */
class LengthSync
{
public:
    /** The look-ahead a riser has to fit in: its length, and whether the riser is one of the two events
        of each hit (a tail follows it) rather than the whole of it. */
    struct LookAhead
    {
        double milliseconds;
        bool riserOfTwo;
    };

    struct Module
    {
        /** "Reverse Swell", "Volume Shape": the start of the button's title. */
        juce::String name;
        const FloatSpec& length;
        juce::AudioParameterChoice& sync;
        /** The look-ahead that cuts the module's length now, if any. */
        std::function<std::optional<LookAhead>()> lookAhead;
    };

    /** Adds the note button to `owner` beside `length`, an already configured knob of `module.length`. */
    LengthSync (juce::Component& owner, juce::AudioProcessorValueTreeState& tree, const EngineTelemetry& telemetry, PanelKnob& length,
                Module module, juce::Colour accent);

    /** Takes a strip as wide as the button from each side of the knob's place, keeping the knob centred
        over its caption, and puts the button in the right-hand one. */
    void placeBesideKnob();

    /** Says again what the synced value lasts: the tempo, the latency or the direction may have moved. */
    void updateTooltip();

    /** How the tooltip says what `noteValue` lasts at `bpm`, kept in `range` and within `lookAhead`:
        "1/2 at 120 BPM: 1000 ms, cut to 250 ms by the look-ahead". */
    static juce::String durationText (int noteValue, double bpm, const FloatSpec& range, std::optional<LookAhead> lookAhead);

    SyncButton button;

private:
    /** Shows the sync parameter's value: the button's state and the knob's parameter. */
    void show (int noteValue);
    void attachKnob (bool synced);
    /** The tempo the engine follows now: the host's, or the own tempo it takes from the next block on. */
    double followedTempo() const;

    juce::AudioProcessorValueTreeState& tree;
    const EngineTelemetry& telemetry;
    PanelKnob& length;
    const Module module;
    juce::AudioParameterFloat& ownTempo;
    const juce::String millisecondsSuffix, millisecondsTooltip;
    int lastUsedNoteValue;
    std::optional<bool> knobSynced;
    juce::ParameterAttachment follower;
};
