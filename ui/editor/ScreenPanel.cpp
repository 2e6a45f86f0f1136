/*
 * Draws the body, title and dashed lines the inset panels have in common, reading theme and
 * colours anew on each call and keeping no state of its own.
 */
#include "ScreenPanel.h"

#include "ui/design/Palette.h"
#include "ui/design/SharedGfx.h"
#include "ui/design/TrackedText.h"

namespace screenPanel
{
namespace
{
constexpr float corner = 10.0f;
}

void drawBody (juce::Graphics& g, juce::Rectangle<float> panel)
{
    g.setColour (ziv::lightTheme.load() ? juce::Colours::white.withAlpha ((juce::uint8) 140)
                                        : juce::Colour (0xFF0B1018).withAlpha ((juce::uint8) 204));
    g.fillRoundedRectangle (panel, corner);
    g.setColour (ziv::palette().line);
    // Centred on the panel's edge, so half of the line falls outside the rectangle; the caller's
    // component needs that room.
    g.drawRoundedRectangle (panel, corner, 1.0f);
}

void drawTitle (juce::Graphics& g, const juce::String& title, juce::Rectangle<float> panel)
{
    g.setColour (ziv::palette().textSecondary);
    ziv::drawTrackedText (g, title, { panel.getX() + 14.0f, panel.getY() + 10.0f, 200.0f, 14.0f }, ziv::makeFont (10.0f, 2), 2.6f,
                          juce::Justification::centredLeft);
}

void fillDashedLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float thickness, float on, float off,
                     juce::Path& line, juce::Path& dashed)
{
    // Both paths are emptied first, since they still hold the previous line.
    line.clear();
    line.startNewSubPath (from);
    line.lineTo (to);
    dashed.clear();
    const float pattern[] = { on, off };
    // The pattern is one pair, drawn length then gap, and the 2 is its number of entries; both
    // change together.
    juce::PathStrokeType (thickness).createDashedStroke (dashed, line, pattern, 2);
    g.fillPath (dashed);
}
} // namespace screenPanel
