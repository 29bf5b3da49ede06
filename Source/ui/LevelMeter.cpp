/*
 * Polls a level source at 30 Hz and keeps a falling peak: each tick takes the larger of the new
 * value and 0.85 times the shown level. It repaints only when that moves by more than 0.001.
 */
#include "ui/LevelMeter.h"

#include "ui/Theme.h"

#include <cmath>

LevelMeter::LevelMeter (std::function<float()> levelSource) : source (std::move (levelSource))
{
    // Lets every click pass through to what lies beneath.
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

LevelMeter::~LevelMeter() = default;

juce::Colour LevelMeter::barColour (float level) noexcept
{
    if (level > 0.95f)
        return Theme::meterClipping;
    if (level > 0.8f)
        return Theme::meterWarning;
    return Theme::swellAccent;
}

void LevelMeter::timerCallback()
{
    const float value = source ? source() : 0.0f;
    // Example: after a 1.0 peak and silence, the shown level goes 0.85, then 0.7225.
    const float candidate = juce::jmax (0.85f * level, value);
    if (std::abs (candidate - level) > 0.001f)
    {
        level = candidate;
        repaint();
    }
}

void LevelMeter::paint (juce::Graphics& g)
{
    // The half-pixel inset keeps the rounded track on pixel centres.
    const juce::Rectangle<float> track (0.5f, 0.5f, (float) juce::jmax (0, getWidth() - 1), (float) juce::jmax (0, getHeight() - 1));
    if (track.getWidth() < 2.0f || track.getHeight() < 2.0f)
        return;

    g.setColour (Theme::knobTrack);
    g.fillRoundedRectangle (track, 2.0f);

    const float shown = juce::jlimit (0.0f, 1.0f, level);
    if (shown <= 0.001f)
        return;

    g.setColour (barColour (shown));
    g.fillRoundedRectangle (track.withWidth (shown * track.getWidth()), 2.0f);
}
