/*
 * Builds the reverse swell module's controls: five knobs, a button that cycles the swell engine,
 * and direction and harmony choosers, with harmony shown only under the spectral engine. The mode
 * parameter decides the button text, the harmony chooser's visibility and the chooser row layout.
 * switchEngine changes the mode directly, while followParameters notices changes made elsewhere,
 * and both ask the parent panel to lay out again. The length-sync helper gets a callback that
 * gives the look-ahead a riser must fit in.
 */
#include "ui/SwellControls.h"

#include "params/TypedParameters.h"
#include "ui/ModuleEdits.h"
#include "ui/Theme.h"
#include "ui/VeskLookAndFeel.h"

namespace
{
// The directions whose hits fire a riser, which has to fit in the look-ahead.
constexpr int directionAfter = 1;
constexpr int directionBoth = 2;
// Checked at compile time against the choice names, so reordering the direction choices stops the
// build instead of silently changing which hits fire risers.
static_assert (sameText (SwellParameters::directionNames[directionAfter], "After")
               && sameText (SwellParameters::directionNames[directionBoth], "Both"));

/** Removes a strip of `amount` pixels (never negative, never more than is left) from the left. */
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int amount) { return area.removeFromLeft (juce::jmax (0, amount)); }

/** A chooser bound to a choice parameter, listing its choices as items 1, 2, ..., with its caption. */
std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> configureChoiceBox (
    juce::Component& owner, juce::AudioProcessorValueTreeState& tree, juce::ComboBox& box, juce::Label& caption,
    const juce::String& captionText, const juce::String& title, const ChoiceSpec& definition, const juce::String& tooltip)
{
    VeskLookAndFeel::setBoxColours (box, Theme::textPrimary);
    // Item ids run from 1 because a ComboBox reserves id 0 for no selection.
    for (int i = 0; i < definition.count; ++i)
        box.addItem (definition.choices[i], i + 1);
    box.setTooltip (tooltip);
    box.setTitle (title);
    owner.addAndMakeVisible (box);

    addPanelCaption (owner, caption, captionText, juce::Justification::centredLeft, Theme::textSecondary);
    // The box follows the parameter only while the returned attachment is kept alive.
    return std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (tree, definition.id, box);
}
} // namespace

SwellControls::SwellControls (juce::AudioProcessorValueTreeState& tree, const EngineTelemetry& telemetry, juce::Colour accent)
    : modeParameter (typedParameter<SwellParameters::mode> (tree))
{
    length.configure (*this, tree, "LENGTH", SwellParameters::length, " ms", accent,
                      "Duration of each reverse swell. Longer = grander build-up, shorter = tighter.");
    // Returns no look-ahead for After, since only Before and Both fire risers. Otherwise it turns
    // the latency choice from seconds into ms: a latency of 0.05 s gives 50 ms. The flag is set
    // only for Both.
    const auto riser = [&direction = typedParameter<SwellParameters::direction> (tree),
                        &latency = typedParameter<ProcessorParameters::latencyMode> (tree)]() -> std::optional<LengthSync::LookAhead>
    {
        if (direction.getIndex() == directionAfter)
            return std::nullopt;
        return LengthSync::LookAhead { 1000.0 * ProcessorParameters::latencySeconds[latency.getIndex()], direction.getIndex() == directionBoth };
    };
    lengthSync = std::make_unique<LengthSync> (*this, tree, telemetry, length,
                                               LengthSync::Module { "Reverse Swell", SwellParameters::length,
                                                                    typedParameter<SwellParameters::sync> (tree), riser },
                                               accent);
    reverb.configure (*this, tree, "REVERB", SwellParameters::reverb, {}, accent,
                      "Reverb amount baked into the swell. Higher = more ethereal/washy tail.");
    mix.configure (*this, tree, "MIX", SwellParameters::mix, {}, accent, "Wet level of the reverse swell mixed into the output.");

    modeButton.setColour (juce::TextButton::buttonColourId, Theme::surface);
    modeButton.setColour (juce::TextButton::textColourOffId, Theme::swellAccentText);
    modeButton.setTooltip ("Swell engine. Reverb = reverse-reverb of the hit. Spectral = a frozen-spectrum bloom from the hit's timbre. "
                           "Click to switch.");
    modeButton.onClick = [this] { switchEngine(); };
    modeButton.setTitle ("Swell engine");
    addAndMakeVisible (modeButton);
    // The button shows the stored mode from the start, before any poll.
    updateModeButtonText();

    colour.configure (*this, tree, "COLOR", SwellParameters::colour, {}, accent,
                      "Lowpass that opens as the swell rises into the hit, so it brightens into the transient. 0 = off.");
    harmonyAttachment = configureChoiceBox (*this, tree, harmonyBox, harmonyLabel, "HARMONY", "Harmony", SwellParameters::harmony,
                                            "Spectral mode: each swell blooms into this chord, built from the hit's own timbre. 'Played "
                                            "(MIDI)' follows the chord you hold on a MIDI track routed to Vesk.");
    pitch.configure (*this, tree, "PITCH", SwellParameters::pitch, " st", accent,
                     "Pitch riser, in semitones. Positive sweeps the swell up into the hit (resolving on its true pitch); negative "
                     "dives down. In tail mode the sweep runs outward from the hit. 0 = off.");
    directionAttachment = configureChoiceBox (*this, tree, directionBox, directionLabel, "DIR", "Direction", SwellParameters::direction,
                                              "Where the swell sits relative to the hit. Before = builds into the hit (the classic swell). "
                                              "After = a tail that decays out of the hit. Both = one onset fires a riser and a tail.");
    showHarmonyFor (currentModeIndex());
}

int SwellControls::currentModeIndex() const noexcept { return modeParameter.getIndex(); }

void SwellControls::updateModeButtonText()
{
    // The index is clamped into the names table, so an out-of-range mode still names an engine.
    const auto* engineName = SwellParameters::engineNames[juce::jlimit (0, SwellParameters::mode.lastIndex(), currentModeIndex())];
    modeButton.setButtonText (juce::String (engineName).toUpperCase()); // repaints only on a new text
}

void SwellControls::switchEngine()
{
    // Steps to the next engine index and wraps after the last: with two engines, index 1 goes to
    // 0.
    ModuleEdits::setAsGesture (modeParameter, (float) ((modeParameter.getIndex() + 1) % SwellParameters::mode.count));
    // Button text, harmony visibility and layout are updated at once, without waiting for
    // followParameters to notice the new mode.
    updateModeButtonText();
    showHarmonyFor (currentModeIndex());
    relayOutPanel();
}

void SwellControls::showHarmonyFor (int modeIndex)
{
    harmonyBox.setVisible (modeIndex == SwellParameters::spectralEngine);
    harmonyLabel.setVisible (modeIndex == SwellParameters::spectralEngine);
}

void SwellControls::relayOutPanel()
{
    // Calling the parent's resized re-runs the whole layout, so the mode-dependent chooser row is
    // placed anew.
    if (auto* panel = getParentComponent())
        panel->resized();
}

void SwellControls::followParameters()
{
    lengthSync->updateTooltip();
    // The tooltip refreshes on every poll. The text, visibility and relayout run only when the
    // mode differs from the last one seen, so polling does not relayout each time.
    if (modeParameter.getIndex() == lastModeIndex)
        return;
    lastModeIndex = modeParameter.getIndex();
    updateModeButtonText();
    showHarmonyFor (lastModeIndex);
    relayOutPanel();
}

juce::Rectangle<int> SwellControls::layOutBottomRow (juce::Rectangle<int> row, int innerWidth)
{
    // The mode button takes up to 96 px on the right, then an 8 px gap, and the rest goes back to
    // the caller.
    modeButton.setBounds (row.removeFromRight (juce::jmin (innerWidth, 96)));
    row.removeFromRight (8);
    return row;
}

void SwellControls::layOutRowsAboveBottom (juce::Rectangle<int>& area, int innerWidth)
{
    // Taking the bottom 24 px shrinks the caller's area, so the rows above are laid out in what is
    // left. The row is trimmed to 22 px high and aligned to x 16 across the inner width.
    auto chooserRow = area.removeFromBottom (24);
    chooserRow.removeFromTop (1);
    chooserRow.removeFromBottom (1);
    chooserRow = chooserRow.withX (16).withWidth (innerWidth);
    if (currentModeIndex() == SwellParameters::spectralEngine)
    {
        // Each caption as wide as its text, the two boxes sharing the rest.
        constexpr int gap = 8;
        const int directionCaption = VeskLookAndFeel::labelWidth (directionLabel);
        const int harmonyCaption = VeskLookAndFeel::labelWidth (harmonyLabel);
        // The two boxes split what the captions and gap leave. For example, 300 px with captions
        // of 30 and 50 gives (300 − 30 − 8 − 50) / 2 = 106 px each. The harmony box takes any odd
        // pixel, and takeLeft keeps a too-narrow row from giving negative widths.
        const int boxWidth = (chooserRow.getWidth() - directionCaption - gap - harmonyCaption) / 2;
        directionLabel.setBounds (takeLeft (chooserRow, directionCaption));
        directionBox.setBounds (takeLeft (chooserRow, boxWidth));
        takeLeft (chooserRow, gap);
        harmonyLabel.setBounds (takeLeft (chooserRow, harmonyCaption));
        harmonyBox.setBounds (chooserRow);
    }
    else
    {
        // Without harmony, the direction caption takes up to 72 px and its box the rest of the
        // row.
        directionLabel.setBounds (takeLeft (chooserRow, juce::jmin (innerWidth, 72)));
        directionBox.setBounds (chooserRow);
    }
}

void SwellControls::layOutKnobs (juce::Rectangle<int> block)
{
    // Five knobs go in two columns. The helper is placed afterwards because it goes beside the
    // length knob's new position.
    PanelKnob::placeInColumns (block, knobBlockWidth(), 2, { &length, &reverb, &colour, &pitch, &mix });
    lengthSync->placeBesideKnob();
}
