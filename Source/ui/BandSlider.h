#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A module's target band: a two-thumb slider, its low thumb the band's low edge and its high thumb
    the high edge. From the keyboard one thumb has the focus: Tab goes from the low thumb to the high
    one and on to the next control, Shift+Tab back; arriving by Tab the low thumb has it, by Shift+Tab
    the high one, and a click gives it to the thumb clicked. The keys move the thumb with the focus by
    KeySteps, never past the other thumb, each press as one drag (one gesture of the edge it moves,
    one step of the editor's undo). The focused thumb wears the focus ring. */
class BandSlider : public juce::Slider
{
public:
    enum class Thumb
    {
        low,
        high
    };

    BandSlider();

    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    Thumb thumbWithFocus() const noexcept { return focusedThumb; }

    /** Where the ring of the focused thumb is drawn. */
    juce::Rectangle<float> thumbRingArea() const;

    /** What the tooltip adds about the keys. */
    static constexpr const char* keysHelp = "Keys: Tab goes from the low edge to the high edge; the arrows move the edge with the focus "
                                            "(Shift: finer, PageUp/PageDown: coarser, Home/End: to the end).";

private:
    void focusThumb (Thumb thumb);

    Thumb focusedThumb = Thumb::low;
};
