/*
 * Draws the settings of an AutoTrack as three curves over time, with a percent grid, a title and a
 * legend. Two small functions map seconds and settings to pixels inside one fixed plot area, and
 * the grid and curves share them, so they line up. The track is only read.
 */
#include "AutoPlot.h"

#include "PlotParts.h"
#include "common/ProductInfo.h"
#include "ui/design/Palette.h"
#include "ui/design/SharedGfx.h"
#include "ui/design/TrackedText.h"

namespace autoPlot
{
namespace
{
// On the 1200 by 260 image this spans x from 64 to 1136 and y from 56 to 216; the margins hold the
// percent labels, title and legend.
const juce::Rectangle<float> area { 64.0f, 56.0f, (float) width - 128.0f, (float) height - 100.0f };
const juce::Colour silkColour { 0xff9aa4b8 };
} // namespace

juce::Image draw (const AutoTrack& track, double totalSeconds, double rate)
{
    const auto& p = ziv::darkPalette();
    const juce::Colour primary (product::primaryAccent), secondary (product::secondaryAccent);
    plotParts::Canvas canvas (width, height, area);
    auto& g = canvas.g;

    // Times outside the file are held at the plot's edges, and the tiny minimum keeps a length of
    // zero from being divided by.
    const auto xFor = [&] (double seconds) { return area.getX() + area.getWidth() * (float) juce::jlimit (0.0, 1.0, seconds / juce::jmax (totalSeconds, 1e-9)); };
    // Image y grows downwards, so settings are measured up from the bottom: 0 lies at 216, 0.5 at
    // 136 and 1 at 56.
    const auto yFor = [&] (float setting) { return area.getBottom() - area.getHeight() * juce::jlimit (0.0f, 1.0f, setting); };
    g.setFont (ziv::makeFont (11.0f, 0));
    for (int percent = 0; percent <= 100; percent += 25)
    {
        g.setColour (p.grid);
        g.fillRect (area.getX(), yFor ((float) percent / 100.0f), area.getWidth(), 1.0f);
        g.setColour (p.textSecondary);
        g.drawText (juce::String (percent), juce::Rectangle<float> (8.0f, yFor ((float) percent / 100.0f) - 7.0f, 44.0f, 14.0f),
                    juce::Justification::centredRight, false);
    }

    // Each setting as the render played it: held before the first stretch's middle and after the last's.
    const auto series = [&] (auto value)
    {
        juce::Path path;
        const auto& points = track.getPoints();
        // With no points the path stays empty and strokes nothing, and front() and back() are not
        // called on an empty list.
        if (points.empty())
            return path;
        path.startNewSubPath (area.getX(), yFor (value (points.front().settings)));
        for (const auto& point : points)
            path.lineTo (xFor ((double) point.frame / rate), yFor (value (point.settings)));
        path.lineTo (area.getRight(), yFor (value (points.back().settings)));
        return path;
    };
    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (silkColour);
    // Silk goes first and thinner, so presence and then air lie on top where the curves meet.
    g.strokePath (series ([] (const AutoTrack::Settings& s) { return s.silk; }), juce::PathStrokeType (1.4f));
    g.setColour (secondary);
    g.strokePath (series ([] (const AutoTrack::Settings& s) { return s.presence; }), stroke);
    g.setColour (primary);
    g.strokePath (series ([] (const AutoTrack::Settings& s) { return s.air; }), stroke);

    g.setColour (p.text);
    ziv::drawTrackedText (g, "AUTO:  " + track.describeRange().toUpperCase(), { 24.0f, 12.0f, 760.0f, 22.0f }, ziv::makeFont (13.0f, 2), 0.5f,
                          juce::Justification::centredLeft);
    plotParts::drawLegend (g, (float) width - 24.0f, { { { secondary, "PRESENCE" }, { primary, "AIR" }, { silkColour, "SILK" } } });
    return canvas.image;
}
} // namespace autoPlot
