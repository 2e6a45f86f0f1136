#pragma once

#include "AutoTrack.h"

#include <juce_graphics/juce_graphics.h>

// What --auto set over a file, for --plot: Presence, Air and Silk (0 to 100) over time, each
// stretch's settings a point, the glide between them a line.
namespace autoPlot
{
constexpr int width = 1200, height = 260;

juce::Image draw (const AutoTrack&, double totalSeconds, double sampleRate);
} // namespace autoPlot
