/*
 * Prepares the picture a plot draws on and adds its legend. A Canvas holds the shared lock from
 * before its image is made until it is destroyed, so one Canvas should span a whole drawing.
 */
#include "PlotParts.h"

#include "ui/design/Palette.h"
#include "ui/design/SharedGfx.h"
#include "ui/design/TrackedText.h"

namespace plotParts
{
std::mutex& drawingLock()
{
    static std::mutex drawing;
    return drawing;
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& p = ziv::darkPalette();
    g.fillAll (p.background);
    g.setColour (p.screenBackground);
    g.fillRoundedRectangle (area.expanded (12.0f, 12.0f), 10.0f);
    g.setColour (p.line);
    g.drawRoundedRectangle (area.expanded (12.0f, 12.0f), 10.0f, 1.0f);
}

// The mutex is not recursive: a thread must not make a second Canvas while its first one lives.
Canvas::Canvas (int width, int height, juce::Rectangle<float> area)
    : lock (drawingLock()), image (juce::Image::ARGB, width, height, true), g (image)
{
    drawPanel (g, area);
}

void drawLegend (juce::Graphics& g, float right, const std::array<std::pair<juce::Colour, const char*>, 3>& entries)
{
    float x = right;
    const auto caption = ziv::makeFont (10.0f, 2);
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    {
        // n letters have n - 1 gaps of 1.6, the same tracking drawCaption gets below.
        const float textWidth = ziv::naturalTextWidth (entry->second, caption) + 1.6f * (float) (juce::String (entry->second).length() - 1);
        x -= textWidth;
        ziv::drawCaption (g, entry->second, { x, 14.0f, textWidth, 18.0f }, ziv::darkPalette().textSecondary, 10.0f, 1.6f,
                          juce::Justification::centredLeft);
        g.setColour (entry->first);
        g.fillRoundedRectangle (x - 20.0f, 21.0f, 14.0f, 4.0f, 2.0f);
        // 20 for the swatch and its gap, 20 before the next entry leftwards.
        x -= 40.0f;
    }
}
} // namespace plotParts
