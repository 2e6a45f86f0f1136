/*
 * Paints a panel in layers, each over the last: shadow, body, hairline, highlight. The interior
 * rectangle that panelInterior computes is handed to the shadow's fill as well.
 */
#include "Panel.h"

#include "ui/design/Palette.h"

namespace ziv
{
// The factor 0.3 is just above 0.293, and rounding up keeps the inset whole: a radius of 12 gives
// 4.
juce::Rectangle<float> panelInterior (juce::Rectangle<float> area, float r)
{
    // A rounded corner leaves the rectangle inset by (1 − 1/√2) of its radius whole.
    return area.reduced (std::ceil (0.3f * r));
}

void drawPanel (Canvas& canvas, juce::Rectangle<float> area, float r)
{
    const auto& p = palette();
    const bool light = lightTheme.load();
    auto& g = canvas.g;
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // The shadow, only around the body, which is opaque.
    const auto shadow = juce::Colours::black.withAlpha (light ? 0.06f : 0.28f);
    // Reaches 2 pixels past each side and 8 below the panel.
    const juce::Rectangle<float> shadowArea (x - 2.0f, y + 4.0f, juce::jmax (0.0f, w + 4.0f), juce::jmax (0.0f, h + 4.0f));
    canvas.fillGradient (shadowArea, r + 2.0f, juce::ColourGradient (shadow, 0.0f, 0.0f, shadow, 0.0f, 1.0f, false),
                         { panelInterior (area, r) });
    canvas.fillGradient (area, r, juce::ColourGradient (p.panelTop, 0.0f, y, p.panelBottom, 0.0f, y + h, false));

    g.setColour (p.line);
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), r, 1.0f);

    g.setColour (light ? juce::Colours::white : juce::Colours::white.withAlpha ((juce::uint8) 0x0A));
    // Stops one radius short of each side, clear of the rounded corners.
    g.drawLine (x + r, y + 1.0f, x + w - r, y + 1.0f, 1.0f);
}
} // namespace ziv
