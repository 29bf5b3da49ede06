/*
 * Sets up the volume shape module's length, intensity and mix knobs on the parameter tree. It ties
 * a length-sync helper, with no riser callback, to the length knob. The knobs are then placed in a
 * single column, with the helper beside the length knob.
 */
#include "ui/ShapeControls.h"

#include "params/TypedParameters.h"

ShapeControls::ShapeControls (juce::AudioProcessorValueTreeState& tree, const EngineTelemetry& telemetry, juce::Colour accent)
{
    length.configure (*this, tree, "LENGTH", ShapeParameters::length, " ms", accent, "Duration of each volume shape, applied after the onset.");
    lengthSync = std::make_unique<LengthSync> (
        *this, tree, telemetry, length,
        LengthSync::Module { "Volume Shape", ShapeParameters::length, typedParameter<ShapeParameters::sync> (tree), nullptr }, accent);
    intensity.configure (*this, tree, "INTENSITY", ShapeParameters::intensity, {}, accent,
                         "Effect intensity. 0 = no change, 1 = full shape applied.");
    mix.configure (*this, tree, "MIX", ShapeParameters::mix, {}, accent, "Wet/dry blend of the shaped signal against the original.");
}

juce::Rectangle<int> ShapeControls::layOutBottomRow (juce::Rectangle<int> row, int innerWidth)
{
    // The bottom row keeps at most 180 px from its left, and less when the inner width is
    // narrower.
    return row.withWidth (juce::jmin (innerWidth, 180));
}

void ShapeControls::layOutKnobs (juce::Rectangle<int> block)
{
    PanelKnob::placeInColumns (block, knobBlockWidth(), 1, { &length, &intensity, &mix });
    lengthSync->placeBesideKnob();
}
