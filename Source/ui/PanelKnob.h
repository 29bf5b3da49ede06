#pragma once

#include "dsp/ParameterSpec.h"
#include "ui/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>
#include <memory>

/** A caption of a module panel, added to `owner`. */
void addPanelCaption (juce::Component& owner, juce::Label& caption, const juce::String& text, juce::Justification justification,
                      juce::Colour colour);

/** One knob of a module panel: the rotary slider without a text box (its value pops up while dragged
    or hovered), its caption placed under it, and the attachment binding it to its parameter. */
struct PanelKnob
{
    /** Sets the knob up in `owner` for the parameter of `definition`, filled in the panel's accent. */
    void configure (juce::Component& owner, juce::AudioProcessorValueTreeState& tree, const juce::String& captionText,
                    const FloatSpec& definition, const juce::String& suffix, juce::Colour accent, const juce::String& tooltip);

    /** Lays knobs out in columns of three cells, column by column, in a block `blockWidth` wide: in each
        cell reduced by 4, the caption takes the bottom 14 pixels and the knob the rest. */
    static void placeInColumns (juce::Rectangle<int> block, int blockWidth, int columns, std::initializer_list<PanelKnob*> knobs);

    Knob knob;
    juce::Label caption;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
