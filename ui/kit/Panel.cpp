#include "Panel.h"

#include "Palette.h"

namespace ziv
{
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float r)
{
    const auto& p = palette();
    const bool light = lightTheme.load();
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setColour (juce::Colours::black.withAlpha (light ? 0.06f : 0.28f));
    g.fillRoundedRectangle (x - 2.0f, y + 4.0f, juce::jmax (0.0f, w + 4.0f), juce::jmax (0.0f, h + 4.0f), r + 2.0f);

    g.setGradientFill (juce::ColourGradient (p.panelTop, 0.0f, y, p.panelBottom, 0.0f, y + h, false));
    g.fillRoundedRectangle (area, r);

    g.setColour (p.line);
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), r, 1.0f);

    g.setColour (light ? juce::Colours::white : juce::Colours::white.withAlpha ((juce::uint8) 0x0A));
    g.drawLine (x + r, y + 1.0f, x + w - r, y + 1.0f, 1.0f);
}
} // namespace ziv
