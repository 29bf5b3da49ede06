/*
 * Draws a toggle button as a square with rounded corners, centred in its bounds, with an eighth
 * note drawn inside it from paths. The toggle state alone sets the look. When on, the square is
 * filled in the accent and the note is drawn in the on-accent text colour. When off, the square is
 * outlined in the muted colour and the note is drawn in the secondary colour.
 */
#include "ui/SyncButton.h"

#include "ui/Theme.h"

// Each click flips the toggle state that paintButton reads, and the button's name is left empty.
SyncButton::SyncButton (juce::Colour accentWhenOn) : juce::Button ({}), accent (accentWhenOn) { setClickingTogglesState (true); }

void SyncButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    // The box takes the shorter side, so any button shows a square: 30 x 20 bounds reduced by 1
    // give an 18-pixel box centred in 28 x 18.
    const float side = juce::jmin (area.getWidth(), area.getHeight());
    const auto box = juce::Rectangle<float> (side, side).withCentre (area.getCentre());

    if (on)
    {
        g.setColour (accent);
        g.fillRoundedRectangle (box, 3.0f);
    }
    else
    {
        g.setColour (Theme::textMuted);
        // The outline is reduced by half a pixel so the 1-pixel stroke stays inside the box.
        g.drawRoundedRectangle (box.reduced (0.5f), 3.0f, 1.0f);
    }

    // An eighth note in the box's unit square: a slanted head, its stem and a flag curling down.
    const auto at = [&box, side] (float x, float y) { return box.getPosition() + juce::Point<float> (x, y) * side; };
    juce::Path note;
    note.addEllipse (0.0f, 0.0f, 0.3f * side, 0.21f * side);
    // The head is rotated about its own centre (half of 0.3 x 0.21) before being moved into place,
    // so it tilts in place instead of swinging about the box corner.
    note.applyTransform (juce::AffineTransform::rotation (-0.45f, 0.15f * side, 0.105f * side).translated (at (0.24f, 0.62f)));
    const float stemWidth = 0.08f * side;
    note.addRectangle (at (0.46f, 0.2f).x, at (0.46f, 0.2f).y, stemWidth, 0.52f * side);
    juce::Path flag;
    // The flag starts at 0.46 + 0.08, the stem's right edge at its top.
    flag.startNewSubPath (at (0.54f, 0.2f));
    flag.cubicTo (at (0.6f, 0.34f), at (0.8f, 0.36f), at (0.74f, 0.58f));
    g.setColour (on ? Theme::textOnAccent : Theme::textSecondary);
    g.fillPath (note);
    g.strokePath (flag, juce::PathStrokeType (stemWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
