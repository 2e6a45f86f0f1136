#pragma once

#include <juce_graphics/juce_graphics.h>

// What the screen's two inset panels (the air curve's and the guard's) share.
namespace screenPanel
{
// A panel's component reaches this far beyond the panel: its hairline's outer half and antialiasing.
constexpr int margin = 1;

// The translucent rounded body and its hairline.
void drawBody (juce::Graphics&, juce::Rectangle<float> panel);

// The tracked title at the panel's top left ("AIR CURVE").
void drawTitle (juce::Graphics&, const juce::String& title, juce::Rectangle<float> panel);

// A dashed line from `from` to `to`; `line` and `dashed` are the caller's, kept so that painting
// reuses their storage.
void fillDashedLine (juce::Graphics&, juce::Point<float> from, juce::Point<float> to, float thickness, float on, float off,
                     juce::Path& line, juce::Path& dashed);
} // namespace screenPanel
