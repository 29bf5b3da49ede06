#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "ui/ScaledContentPicture.h"
#include "ui/Theme.h"

#include <cmath>

VeskAudioProcessorEditor::VeskAudioProcessorEditor (VeskAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit), content (processorToEdit)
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

juce::Rectangle<int> VeskAudioProcessorEditor::largestSizeWithin (juce::Rectangle<int> room)
{
    const double aspect = (double) VeskContent::designWidth / (double) VeskContent::designHeight;
    const int height = juce::jlimit (minimumHeight, maximumHeight, juce::jmin (room.getHeight(), (int) std::floor (room.getWidth() / aspect)));
    return { juce::jmin (maximumWidth, juce::roundToInt (height * aspect)), height };
}

void VeskAudioProcessorEditor::fitWithin (juce::Rectangle<int> room)
{
    const auto largest = largestSizeWithin (room);
    getConstrainer()->setSizeLimits (minimumWidth, minimumHeight, largest.getWidth(), largest.getHeight());
    if (getWidth() > largest.getWidth() || getHeight() > largest.getHeight())
        setSize (largest.getWidth(), largest.getHeight());
}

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
