#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's palette. Every colour the editor paints is named here and nowhere else. */
namespace Theme
{
inline const juce::Colour background { 0xffbeb095 };
inline const juce::Colour surface { 0xffe1d4be };
inline const juce::Colour surfaceRaised { 0xffe8dbc4 };
inline const juce::Colour border { 0xffb89a87 };
inline const juce::Colour borderLight { 0xffcfc0a8 };
inline const juce::Colour textPrimary { 0xff3d2e22 };
inline const juce::Colour textSecondary { 0xff6b5240 };
inline const juce::Colour textMuted { 0xff9a8775 };
inline const juce::Colour knobTrack { 0xffc8b59a };
inline const juce::Colour knobIndicator { 0xff3d2e22 };
inline const juce::Colour swellAccent { 0xffa14848 };
inline const juce::Colour shapeAccent { 0xff638573 };
inline const juce::Colour triggerOn { 0xffd4a04b };
inline const juce::Colour triggerOff { 0xffc8b59a };

// The Reverse Swell accent as text on the light faces, where the accent itself reaches only 4.1:1.
inline const juce::Colour swellAccentText { 0xff853b3b };
// Text on an accent face (the lit bypass button).
inline const juce::Colour textOnAccent { 0xffffffff };

// The header emblem: three wave layers, back to front, and the spray dots on their crests.
inline const juce::Colour emblemWaveBack { 0xff123d63 };
inline const juce::Colour emblemWaveMiddle { 0xff2c88be };
inline const juce::Colour emblemWaveFront { 0xff0a263e };
inline const juce::Colour emblemSpray { 0xfff4eee0 };

// Level meter bar above 0.8 and above 0.95 of full scale.
inline const juce::Colour meterWarning { 0xfff4c44f };
inline const juce::Colour meterClipping { 0xfff44f4f };

// The output level envelope of the onset view.
inline const juce::Colour onsetEnvelope { 0xd9123d63 };
} // namespace Theme
