/*
 * Lets the keyboard drive one thumb of a two-value horizontal slider. Tab and Shift+Tab move that
 * focus between the thumbs, and a click hands it to the thumb being dragged. Stepping keys move
 * that thumb's value through KeySteps. A key the slider does not use returns false, so it travels
 * on. Painting draws the base slider, then a ring around the focused thumb while the component
 * holds keyboard focus.
 */
#include "ui/BandSlider.h"

#include "ui/KeySteps.h"
#include "ui/VeskLookAndFeel.h"

namespace
{
constexpr int minimumThumb = 1, maximumThumb = 2; // the framework's numbers of the thumb being dragged
} // namespace

BandSlider::BandSlider() : juce::Slider (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox) { setWantsKeyboardFocus (true); }

void BandSlider::focusThumb (Thumb thumb)
{
    focusedThumb = thumb;
    repaint();
}

bool BandSlider::keyPressed (const juce::KeyPress& key)
{
    const bool low = focusedThumb == Thumb::low;
    // Tab on the low thumb stays inside the slider. Tab on the high thumb reaches KeySteps, which
    // does not step on it, so false lets focus move to the next control.
    if (key == juce::KeyPress (juce::KeyPress::tabKey) && low)
    {
        focusThumb (Thumb::high);
        return true;
    }
    if (key == juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0) && ! low)
    {
        focusThumb (Thumb::low);
        return true;
    }

    const double current = low ? getMinValue() : getMaxValue();
    const auto stepped = KeySteps().valueAfter (*this, current, key);
    if (! stepped.has_value())
        return false;
    // Clamping against the other thumb keeps the edges from crossing: a low thumb stepped to 5
    // while the high thumb sits at 3 stops at 3.
    const double kept = low ? juce::jmin (*stepped, getMaxValue()) : juce::jmax (*stepped, getMinValue());
    if (kept != current)
    {
        // The drag notification brackets the set in a drag start and end, so each press counts as
        // one gesture.
        const ScopedDragNotification asOneDrag (*this);
        if (low)
            setMinValue (kept, juce::sendNotificationSync);
        else
            setMaxValue (kept, juce::sendNotificationSync);
    }
    return true;
}

void BandSlider::focusGained (FocusChangeType cause)
{
    // A Shift+Tab arrival lands on the high thumb, so backward traversal meets the edges in
    // reverse. Focus from a click or from code keeps the thumb chosen last.
    if (cause == focusChangedByTabKey)
        focusedThumb = juce::ModifierKeys::currentModifiers.isShiftDown() ? Thumb::high : Thumb::low;
    repaint();
}

void BandSlider::focusLost (FocusChangeType) { repaint(); }

void BandSlider::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);
    // This is asked after the base class has picked the thumb under the press. Any other result
    // leaves the focused thumb as it was.
    if (getThumbBeingDragged() == minimumThumb)
        focusThumb (Thumb::low);
    else if (getThumbBeingDragged() == maximumThumb)
        focusThumb (Thumb::high);
}

juce::Rectangle<float> BandSlider::thumbRingArea() const
{
    // The ring is a square as tall as the component, centred on the focused thumb's position.
    const auto x = (float) getPositionOfValue (focusedThumb == Thumb::low ? getMinValue() : getMaxValue());
    const auto side = (float) getHeight();
    return juce::Rectangle<float> (side, side).withCentre ({ x, side * 0.5f });
}

void BandSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);
    if (hasKeyboardFocus (false))
        VeskLookAndFeel::drawFocusRing (g, thumbRingArea());
}
