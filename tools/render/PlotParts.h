#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <mutex>
#include <utility>

// What the renderer's plots (the readout, and Learn's balance) share: one lock, the dark panel
// they draw on, and the legend at their top right.
namespace plotParts
{
// The shared typefaces and glyph caches are drawn from one thread at a time, whichever plot draws.
std::mutex& drawingLock();

// The background, and the rounded panel around `area`.
void drawPanel (juce::Graphics&, juce::Rectangle<float> area);

// A plot as it is drawn: the drawing lock held, its picture, the graphics on it, and the panel
// around `area` already drawn.
class Canvas
{
    std::unique_lock<std::mutex> lock;  // first: held before anything is drawn

public:
    Canvas (int width, int height, juce::Rectangle<float> area);

    juce::Image image;
    juce::Graphics g;
};

// Three entries, a swatch before each caption, set right-aligned so that the last ends at `right`.
void drawLegend (juce::Graphics&, float right, const std::array<std::pair<juce::Colour, const char*>, 3>& entries);
} // namespace plotParts
