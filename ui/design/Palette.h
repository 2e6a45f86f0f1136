#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>

namespace ziv
{
// The thirteen colours of a theme.
struct Palette
{
    juce::Colour text, textSecondary, textTertiary, line, panelTop, panelBottom, screenBackground, grid,
                 switchTrack, controlFill, background, tickOff, knobTrack;
};

// The accent pair: `primary` alone and as the start of every accent gradient, `secondary` as its end;
// and `warning`, for what needs attention (refused input).
struct Accents
{
    juce::Colour primary { 0xFF24C9FF };
    juce::Colour secondary { 0xFFB46BFF };
    juce::Colour warning { 0xFFFF5F7E };
};

// The process-wide theme flag, shared by every editor in the process: true is light.
extern std::atomic<bool> lightTheme;

// The current theme's palette; fetch it at the start of each paint.
const Palette& palette();
const Palette& darkPalette();
const Palette& lightPalette();

// The process-wide accent pair; the product's editor sets its own.
Accents& accents();
} // namespace ziv
