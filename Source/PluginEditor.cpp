#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "ui/ScaledContentPicture.h"
#include "ui/Theme.h"

VeskAudioProcessorEditor::VeskAudioProcessorEditor (VeskAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , content (processorToEdit)
{
    setLookAndFeel (&lookAndFeel);
    setOpaque (true); // every pixel is painted: the window need not be cleared before each repaint
    addAndMakeVisible (content);
    content.setCachedComponentImage (new ScaledContentPicture (content)); // owned by the content
    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio ((double) ((float) VeskContent::designWidth / (float) VeskContent::designHeight));
    getConstrainer()->setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    setSize (VeskContent::designWidth, VeskContent::designHeight);
}

VeskAudioProcessorEditor::~VeskAudioProcessorEditor() { setLookAndFeel (nullptr); }

void VeskAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Only where the scaled content leaves the window uncovered; the content paints its own background.
    g.excludeClipRegion (content.getBoundsInParent().withTrimmedRight (1).withTrimmedBottom (1)); // its last pixels may be partly covered
    g.fillAll (Theme::background);
}

void VeskAudioProcessorEditor::resized()
{
    // The content keeps its design size; only its scale follows the window, by height alone.
    content.setBounds (0, 0, VeskContent::designWidth, VeskContent::designHeight);
    const float scale = (float) getHeight() / (float) VeskContent::designHeight;
    content.setTransform (juce::AffineTransform::scale (scale));
}
