/*
 * Keeps the latest input levels in a ring buffer and draws them as a scrolling trace, with the
 * hiss limit, over a kept still picture. push() stores one level per tick and asks for a repaint
 * of getMovingArea() only; paint() then lays down the picture and draws the moving parts within
 * that same area. Whatever drawMoving() draws must therefore fit in getMovingArea(), or it is cut
 * off.
 */
#include "OlmaGuardPanel.h"

#include "ScreenPanel.h"
#include "common/ProductInfo.h"
#include "ui/kit/DrawWithin.h"
#include "ui/design/Palette.h"
#include "ui/design/SharedGfx.h"
#include "ui/design/TrackedText.h"

namespace
{
// The plot, from the panel's top left: levels from −80 dBFS (bottom) to −10 dBFS (top).
constexpr float plotLeft = 12.0f, plotWidth = 276.0f, plotTop = 34.0f, plotBottom = 120.0f;
constexpr float quietestDb = -80.0f, loudestDb = -10.0f;
constexpr float traceGlowWidth = 4.0f, traceWidth = 1.6f, hissLineWidth = 1.4f;
constexpr float antialiasing = 1.0f;
// "HISS LIMIT" sits over the line's right end.
constexpr float labelLeft = 170.0f, labelWidth = 116.0f, labelHeight = 12.0f, labelAboveLine = 17.0f;
const juce::Colour hissColour (product::hissColour);
} // namespace

// The starting level of -100 dB is below the plot's floor of -80, so an unfilled history lies flat
// along the bottom.
OlmaGuardPanel::OlmaGuardPanel() : levelHistory ((size_t) historyLength, -100.0f)
{
    setInterceptsMouseClicks (false, false);
    setOpaque (true);  // its picture holds the screen behind it
}

void OlmaGuardPanel::setCleanGuard (bool on)
{
    if (on == cleanGuard)
        return;
    // The flag is part of the picture's key in paint(), so this repaint also renews the title's
    // state and the status line.
    cleanGuard = on;
    repaint();
}

void OlmaGuardPanel::push (float levelDb, float newHissLimitDb)
{
    // The newest level sits just before the write index. Adding the length first keeps the
    // remainder from going negative: index 0 gives 119.
    const float previousLevel = levelHistory[(size_t) ((historyWriteIndex + historyLength - 1) % historyLength)];
    const float previousHiss = hissLimitDb;
    levelHistory[(size_t) historyWriteIndex] = levelDb;
    historyWriteIndex = (historyWriteIndex + 1) % historyLength;
    hissLimitDb = newHissLimitDb;
    // Any change resets the count. At 119 the buffer holds 120 equal levels and is painted once
    // more; from 120 on, only a moved hiss limit repaints. The cap stops the count from growing
    // through a long silence.
    steadyTicks = levelDb == previousLevel ? juce::jmin (steadyTicks + 1, historyLength) : 0;

    // The trace scrolls until a whole history of equal levels lies flat.
    if (steadyTicks < historyLength || hissLimitDb != previousHiss)
        repaint (getMovingArea());
}

juce::Rectangle<float> OlmaGuardPanel::getPanel() const
{
    return getLocalBounds().toFloat().reduced ((float) screenPanel::margin);
}

float OlmaGuardPanel::yForDb (float db) const
{
    // Levels outside the range are held at the plot's edges. For example -45 dB gives 35 / 70 =
    // 0.5, hence 120 - 86 × 0.5 = 77 below the panel's top.
    const float t = juce::jlimit (0.0f, 1.0f, (db - quietestDb) / (loudestDb - quietestDb));
    return getPanel().getY() + plotBottom - (plotBottom - plotTop) * t;
}

juce::Rectangle<float> OlmaGuardPanel::labelBox (float limitY) const
{
    // The box is 12 high and starts 17 above the line, which leaves 5 pixels between them.
    return { getPanel().getX() + labelLeft, limitY - labelAboveLine, labelWidth, labelHeight };
}

juce::Rectangle<int> OlmaGuardPanel::getMovingArea() const
{
    const auto panel = getPanel();
    const juce::Rectangle<float> plot (panel.getX() + plotLeft, panel.getY() + plotTop, plotWidth, plotBottom - plotTop);
    // The label moves only up and down, so its boxes at the plot's two ends enclose every position
    // between. Half the glow's width covers the stroke's overhang, and rounding outward keeps
    // partly covered pixels.
    return plot.expanded (traceGlowWidth / 2.0f)
        .getUnion (labelBox (plot.getY()))
        .getUnion (labelBox (plot.getBottom()))
        .expanded (antialiasing)
        .getSmallestIntegerContainer();
}

void OlmaGuardPanel::paint (juce::Graphics& g)
{
    picture.paint (g, *this, ziv::PictureKey::look().add (cleanGuard), [this] (ziv::Canvas& c) { drawStill (c.g); });
    ziv::drawWithin (g, getMovingArea(), [&] { drawMoving (g); });
}

void OlmaGuardPanel::drawStill (juce::Graphics& g)
{
    const auto& p = ziv::palette();
    const auto& a = ziv::accents();
    const bool light = ziv::lightTheme.load();
    const auto panel = getPanel();
    const float x = panel.getX(), y = panel.getY();

    // The component is opaque, so JUCE does not paint its parent beneath it; the margin around the
    // panel has to be filled from here first.
    ziv::paintBehind (g, *this, getLocalBounds());
    screenPanel::drawBody (g, panel);
    screenPanel::drawTitle (g, "CLEAN GUARD", panel);

    g.setColour (cleanGuard ? (light ? a.primary.interpolatedWith (juce::Colours::black, 0.42f) : a.primary) : p.textSecondary);
    ziv::drawTrackedText (g, cleanGuard ? "ON" : "OFF", { x + 240.0f, y + 10.0f, 46.0f, 14.0f }, ziv::makeFont (10.0f, 2), 2.0f,
                          juce::Justification::centredRight);

    g.setColour (p.textSecondary);
    // The middle dot is two UTF-8 bytes, which a juce::String has to be told how to read.
    const juce::String status = cleanGuard ? juce::String (juce::CharPointer_UTF8 ("NO NOISE ADDED  \xc2\xb7  HARSHNESS CONTROLLED"))
                                           : juce::String ("AIR ALWAYS ON");
    ziv::drawTrackedText (g, status, { x + 14.0f, y + 126.0f, 280.0f, 14.0f }, ziv::makeFont (9.5f, 2), 1.8f,
                          juce::Justification::centredLeft);
}

void OlmaGuardPanel::drawMoving (juce::Graphics& g)
{
    const auto& a = ziv::accents();
    const auto panel = getPanel();
    const float left = panel.getX() + plotLeft, right = left + plotWidth;

    const float limitY = yForDb (hissLimitDb);
    g.setColour (hissColour.withAlpha (cleanGuard ? 0.9f : 0.35f));
    screenPanel::fillDashedLine (g, { left, limitY }, { right, limitY }, hissLineWidth, 5.0f, 4.0f, line, dashes);

    // The last four seconds, oldest at the left.
    trace.clear();
    for (int i = 0; i < historyLength; ++i)
    {
        // The write index points at the oldest level, so i = 0 is the oldest and i = 119 the
        // newest. Dividing by 119 puts the newest exactly on the right edge.
        const juce::Point<float> point { left + (float) i * plotWidth / (float) (historyLength - 1),
                                         yForDb (levelHistory[(size_t) ((historyWriteIndex + i) % historyLength)]) };
        if (i == 0)
            trace.startNewSubPath (point);
        else
            trace.lineTo (point);
    }

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (panel.getSmallestIntegerContainer());
    // The wide stroke at about 25 % alpha goes down first as a glow, and the thin solid one
    // follows on top.
    g.setColour (a.secondary.withAlpha ((juce::uint8) 64));
    g.strokePath (trace, juce::PathStrokeType (traceGlowWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (a.secondary);
    g.strokePath (trace, juce::PathStrokeType (traceWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Over the trace, so that the trace never runs through it.
    g.setColour (hissColour.withAlpha (cleanGuard ? 1.0f : 0.4f));
    ziv::drawTrackedText (g, "HISS LIMIT", labelBox (limitY), ziv::makeFont (9.0f, 1), 1.6f, juce::Justification::centredRight);
}
