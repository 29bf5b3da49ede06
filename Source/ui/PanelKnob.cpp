/*
 * Builds and lays out the knobs of a module panel. configure adds a knob and its caption to the
 * owner and binds the knob to its parameter; placeInColumns only sets bounds, so it can be called
 * again on each resize. The same three-row grid serves any number of knobs.
 */
#include "ui/PanelKnob.h"

#include "ui/Theme.h"

// The caption stays silent while its text is set, so no listener hears of the change.
void addPanelCaption (juce::Component& owner, juce::Label& caption, const juce::String& text, juce::Justification justification,
                      juce::Colour colour)
{
    caption.setText (text, juce::dontSendNotification);
    caption.setJustificationType (justification);
    caption.setColour (juce::Label::textColourId, colour);
    owner.addAndMakeVisible (caption);
}

void PanelKnob::configure (juce::Component& owner, juce::AudioProcessorValueTreeState& tree, const juce::String& captionText,
                           const FloatSpec& definition, const juce::String& suffix, juce::Colour accent, const juce::String& tooltip)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setPopupDisplayEnabled (true, true, nullptr, 2000);
    knob.setColour (juce::Slider::rotarySliderFillColourId, accent);
    knob.setTextValueSuffix (suffix);
    knob.setTooltip (tooltip);
    knob.setTitle (captionText);
    knob.setDescription (tooltip);
    owner.addAndMakeVisible (knob);

    addPanelCaption (owner, caption, captionText, juce::Justification::centred, Theme::textSecondary);

    // The attachment is made last, once the knob's style and suffix are set; it holds the binding
    // for as long as the PanelKnob keeps it.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, definition.id, knob);
}

void PanelKnob::placeInColumns (juce::Rectangle<int> block, int blockWidth, int columns, std::initializer_list<PanelKnob*> knobs)
{
    // Only the column width depends on `columns`. Knobs are placed three to a column whatever the
    // count, so a column can end up outside the block.
    const int columnWidth = blockWidth / columns;
    const int cellHeight = block.getHeight() / 3;
    int cellIndex = 0;
    for (auto* panelKnob : knobs)
    {
        // Index 4, for example, goes to column 1 (4 / 3) and row 1 (4 % 3). With a block 300 tall,
        // that cell starts 100 down and is 92 tall after the reduction.
        auto cell = juce::Rectangle<int> (block.getX() + (cellIndex / 3) * columnWidth, block.getY() + (cellIndex % 3) * cellHeight,
                                          columnWidth, cellHeight)
                        .reduced (4);
        // A cell under 14 pixels tall gives all its height to the caption and leaves the knob
        // empty.
        panelKnob->caption.setBounds (cell.removeFromBottom (juce::jmin (cell.getHeight(), 14)));
        panelKnob->knob.setBounds (cell);
        ++cellIndex;
    }
}
