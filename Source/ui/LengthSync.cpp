/*
 * Couples a module's note-value sync parameter to its LENGTH knob and a toggle button. The
 * button's click only writes the sync parameter, as one gesture. The ParameterAttachment
 * `follower` carries every value of that parameter, from the first update sent at construction
 * onward, to `show`. `show` sets the button, rebinds the knob to the sync or the milliseconds
 * parameter when the mode flips, and rewrites the tooltip. `durationText` builds that tooltip from
 * the host's tempo or the own-tempo parameter.
 */
#include "ui/LengthSync.h"

#include "dsp/NoteValues.h"
#include "params/TypedParameters.h"
#include "ui/ModuleEdits.h"
#include "ui/TempoText.h"

namespace
{
/** The note value the button turns sync on at before any other was used. */
constexpr int eighthNote = 6;
// Keeps `eighthNote` naming "1/8": reordering `syncNames` stops the build here.
static_assert (sameText (NoteValues::syncNames[eighthNote], "1/8"));
// The knob's synced range starts one past `off`, so turning it down never switches sync off.
constexpr int shortestNoteValue = NoteValues::off + 1;
constexpr int longestNoteValue = (int) std::size (NoteValues::syncNames) - 1;

// Whole milliseconds only: 249.6 is shown as "250 ms".
juce::String millisecondsText (double milliseconds) { return juce::String (juce::roundToInt (milliseconds)) + " ms"; }
} // namespace

// The suffix and tooltip are read from the knob as configured before this call and restored in
// millisecond mode. `follower` is declared last, so every member its callback uses is set before
// it exists.
LengthSync::LengthSync (juce::Component& owner, juce::AudioProcessorValueTreeState& parameterTree, const EngineTelemetry& engineTelemetry,
                        PanelKnob& lengthKnob, Module syncedModule, juce::Colour accent)
    : button (accent)
    , tree (parameterTree)
    , telemetry (engineTelemetry)
    , length (lengthKnob)
    , module (std::move (syncedModule))
    , ownTempo (typedParameter<ProcessorParameters::ownTempo> (parameterTree))
    , millisecondsSuffix (lengthKnob.knob.getTextValueSuffix())
    , millisecondsTooltip (lengthKnob.knob.getTooltip() + " The note button beside it makes it a note value at the song's tempo.")
    , lastUsedNoteValue (eighthNote)
    , follower (module.sync, [this] (float noteValue) { show (juce::roundToInt (noteValue)); })
{
    button.setTitle (module.name + " length sync");
    button.setTooltip ("Length in note values, following the song's tempo. Off: the length in milliseconds.");
    // Turning on restores the last note value used, and turning off writes `off`. The follower's
    // callback then updates the button and the knob.
    button.onClick = [this]
    { ModuleEdits::setAsGesture (module.sync, (float) (button.getToggleState() ? lastUsedNoteValue : NoteValues::off)); };
    owner.addAndMakeVisible (button);
    // Runs `show` with the current value. `knobSynced` is still empty, so this first call always
    // attaches the knob.
    follower.sendInitialUpdate();
}

void LengthSync::show (int noteValue)
{
    const bool synced = noteValue != NoteValues::off;
    // Only note values are remembered, so the button turns sync back on at the last value, not at
    // `off`.
    if (synced)
        lastUsedNoteValue = noteValue;
    button.setToggleState (synced, juce::dontSendNotification);
    // Rebinds only when the mode flips, since rebinding replaces the knob's attachment.
    if (knobSynced != synced)
        attachKnob (synced);
    updateTooltip();
}

void LengthSync::attachKnob (bool synced)
{
    // The knob edits one parameter at a time: the note value while synced, else the milliseconds.
    auto& knob = length.knob;
    knobSynced = synced;
    // The old attachment is destroyed before the new one is built, so only one parameter is bound
    // to the knob at a time.
    length.attachment.reset();
    length.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        tree, synced ? module.sync.getParameterID() : juce::String (module.length.id), knob);
    // In millisecond mode the new attachment sets the knob's range, so only the suffix is
    // restored.
    if (! synced)
    {
        knob.setTextValueSuffix (millisecondsSuffix);
        return;
    }
    // Only the note values: turning the knob all the way down leaves sync on.
    knob.setNormalisableRange ({ (double) shortestNoteValue, (double) longestNoteValue, 1.0 });
    // Double-clicking returns to "1/8".
    knob.setDoubleClickReturnValue (true, eighthNote);
    knob.setTextValueSuffix ({});
}

double LengthSync::followedTempo() const
{
    // Uses the host's tempo while the host gives one. Otherwise it uses the own-tempo parameter,
    // clamped to its declared range.
    return telemetry.tempoFromHost.load() ? telemetry.tempoBpm.load() : (double) ProcessorParameters::ownTempo.clamp (ownTempo.get());
}

void LengthSync::updateTooltip()
{
    // Reads the parameter, not the knob, so a host-side change shows even before the knob moves.
    const int noteValue = module.sync.getIndex();
    juce::String tooltip = millisecondsTooltip;
    if (noteValue != NoteValues::off)
    {
        const auto source = telemetry.tempoFromHost.load()
                                ? juce::String ("The tempo is the host's.")
                                : juce::String ("The tempo is Vesk's own (TEMPO, bottom left): the host gives none.");
        // A module with no look-ahead function passes no look-ahead.
        tooltip = durationText (noteValue, followedTempo(), module.length, module.lookAhead ? module.lookAhead() : std::nullopt) + ".\n" +
                  source + "\nThe length as a note value at the song's tempo; the note button beside the knob goes back to milliseconds.";
    }
    // Skips the write when nothing changed, since this runs again whenever the tempo or the
    // latency may have moved.
    if (tooltip == length.knob.getTooltip())
        return;
    length.knob.setTooltip (tooltip);
    length.knob.setDescription (tooltip);
}

juce::String LengthSync::durationText (int noteValue, double bpm, const FloatSpec& range, std::optional<LookAhead> lookAhead)
{
    // Worked example: "1/2" at 120 BPM gives 1000 ms. If the range allows 1000, the look-ahead
    // note compares 250 against the ranged 1000 and adds ", cut to 250 ms by the look-ahead". The
    // range note appears only when the rounded values differ.
    const double milliseconds = NoteValues::milliseconds (noteValue, bpm);
    const double ranged = range.clamp ((float) milliseconds);
    auto text = juce::String (NoteValues::syncNames[noteValue]) + " at " + tempoText (bpm) + ": " + millisecondsText (milliseconds);
    if (juce::roundToInt (ranged) != juce::roundToInt (milliseconds))
        text << (ranged < milliseconds ? ", cut to " : ", raised to ") << millisecondsText (ranged) << " by the range";
    if (lookAhead.has_value() && ranged > lookAhead->milliseconds)
        text << (lookAhead->riserOfTwo ? ", the riser cut to " : ", cut to ") << millisecondsText (lookAhead->milliseconds)
             << " by the look-ahead";
    return text;
}

void LengthSync::placeBesideKnob()
{
    auto knobArea = length.knob.getBounds();
    // For a 90 × 60 knob, side = min(18, 60, 30) = 18. Taking 18 px from both sides leaves the
    // knob 54 px wide and still centred.
    const int side = juce::jmin (18, knobArea.getHeight(), knobArea.getWidth() / 3);
    const auto buttonStrip = knobArea.removeFromRight (side);
    knobArea.removeFromLeft (side);
    length.knob.setBounds (knobArea);
    button.setBounds (buttonStrip.withSizeKeepingCentre (side, side));
}
