/*
 * Gathers per-block measurements into one bucket per pixel column, then draws them as a level band
 * with its peak line, a dashed guard line and a filled air gain curve. add folds each block into
 * its column, so memory stays fixed however long the file is; draw only reads the columns and
 * turns their sums into means. Both rest on plotArea, which sets the number of columns and where
 * they are drawn. add takes no lock, so calls to it must not overlap each other or draw.
 */
#include "ReadoutPlot.h"

#include "PlotParts.h"
#include "common/ProductInfo.h"
#include "ui/design/Palette.h"
#include "ui/design/SharedGfx.h"
#include "ui/design/TrackedText.h"

namespace
{
constexpr float levelFloorDb = -90.0f, levelTopDb = 0.0f, airTopDb = 12.0f;
const juce::Colour hissColour (product::hissColour);

// The tick step sets the precision: below one second, 75.5 reads "1:15.5"; otherwise seconds are
// rounded, and 3725 reads "1:02:05".
juce::String clockText (double seconds, double step)
{
    if (step < 1.0)
        return juce::String::formatted ("%d:%04.1f", (int) (seconds / 60.0), std::fmod (seconds, 60.0));
    const auto s = (int) std::round (seconds);
    return s >= 3600 ? juce::String::formatted ("%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60)
                     : juce::String::formatted ("%d:%02d", s / 60, s % 60);
}

// A step of 1, 2 or 5 times a power of ten (in seconds, or minutes beyond a minute) giving about 8 ticks.
double tickStep (double totalSeconds)
{
    // The floor keeps log10 finite when the length is 0.
    const double raw = juce::jmax (totalSeconds / 8.0, 0.001);
    const double unit = std::pow (10.0, std::floor (std::log10 (raw)));
    // For 240 s, raw is 30 and unit 10, so 5 gives a step of 50 s. For 1000 s, raw is 125 and 2
    // gives 200, which is rounded up to whole minutes: 240 s.
    for (double m : { 1.0, 2.0, 5.0, 10.0 })
        if (unit * m >= raw)
            return raw >= 60.0 ? std::ceil (unit * m / 60.0) * 60.0 : unit * m;
    return raw;
}
} // namespace

// At least one block is assumed, since add divides by totalBlocks.
ReadoutPlot::ReadoutPlot (juce::int64 blocks, double secondsEach, juce::String name)
    : totalBlocks (juce::jmax ((juce::int64) 1, blocks)),
      secondsPerBlock (secondsEach),
      title (std::move (name)),
      columns ((size_t) plotArea().getWidth())
{
}

juce::Rectangle<float> ReadoutPlot::plotArea() const
{
    // 64 is left free on each side for the dB labels, 56 above for title and legend, and 44 below
    // for the times.
    return { 64.0f, 56.0f, (float) width - 128.0f, (float) height - 100.0f };
}

void ReadoutPlot::add (juce::int64 block, float airGainDb, float levelDb, float guardThresholdDb) noexcept
{
    // Multiplying before dividing keeps the integer result from collapsing to 0: with 1000 columns
    // and 4000 blocks, block 10 lands in column 2. Blocks past the announced total go into the
    // last column.
    const auto index = (size_t) juce::jlimit ((juce::int64) 0, (juce::int64) columns.size() - 1,
                                              block * (juce::int64) columns.size() / totalBlocks);
    auto& c = columns[index];
    // The first block sets the minimum outright, so the column's starting value cannot pass for a
    // measured level.
    c.levelMin = c.count == 0 ? levelDb : juce::jmin (c.levelMin, levelDb);
    c.levelMax = juce::jmax (c.levelMax, levelDb);
    // Sums only; draw divides them by count.
    c.guard += guardThresholdDb;
    c.air += airGainDb;
    ++c.count;
}

juce::Image ReadoutPlot::draw() const
{
    const auto& p = ziv::darkPalette();
    const juce::Colour primary (product::primaryAccent), secondary (product::secondaryAccent);
    const auto area = plotArea();
    // Values outside the scale are held at its edges: -45 dB lies halfway up, and -120 dB on the
    // bottom line.
    const auto yForLevel = [&] (float db)
    { return area.getBottom() - area.getHeight() * juce::jlimit (0.0f, 1.0f, (db - levelFloorDb) / (levelTopDb - levelFloorDb)); };
    // The air gain has a scale of its own on the same area: 6 dB lies halfway up, and a negative
    // gain on the bottom line.
    const auto yForAir = [&] (float db) { return area.getBottom() - area.getHeight() * juce::jlimit (0.0f, 1.0f, db / airTopDb); };

    // Holds the drawing lock until draw returns, so plots on other threads wait for this one.
    plotParts::Canvas canvas (width, height, area);
    auto& g = canvas.g;

    // Scales: dBFS on the left every 10 dB, the air gain on the right every 3 dB, time below.
    const auto small = ziv::makeFont (11.0f, 0);
    g.setFont (small);
    for (float db = levelFloorDb; db <= levelTopDb; db += 10.0f)
    {
        g.setColour (p.grid);
        g.fillRect (area.getX(), yForLevel (db), area.getWidth(), 1.0f);
        g.setColour (p.textSecondary);
        g.drawText (juce::String ((int) db), juce::Rectangle<float> (8.0f, yForLevel (db) - 7.0f, 44.0f, 14.0f),
                    juce::Justification::centredRight, false);
    }
    for (float db = 0.0f; db <= airTopDb; db += 3.0f)
    {
        g.setColour (primary.withAlpha (0.8f));
        g.drawText ("+" + juce::String ((int) db), juce::Rectangle<float> (area.getRight() + 16.0f, yForAir (db) - 7.0f, 44.0f, 14.0f),
                    juce::Justification::centredLeft, false);
    }
    const double totalSeconds = (double) totalBlocks * secondsPerBlock;
    const double step = tickStep (totalSeconds);
    // The small tolerance keeps a tick that falls on the very end, where repeated adding of step
    // may overshoot by a rounding error.
    for (double t = 0.0; t <= totalSeconds + 1e-9; t += step)
    {
        // Avoids 0 / 0 when the plot has no duration; its single tick then stands at the left
        // edge.
        const float x = area.getX() + area.getWidth() * (float) (t / juce::jmax (totalSeconds, 1e-9));
        g.setColour (p.grid);
        g.fillRect (x, area.getY(), 1.0f, area.getHeight());
        g.setColour (p.textSecondary);
        g.drawText (clockText (t, step), juce::Rectangle<float> (x - 40.0f, area.getBottom() + 16.0f, 80.0f, 14.0f),
                    juce::Justification::centred, false);
    }

    // The series, column by column.
    juce::Path levelBand, levelLine, guardLine, airLine, airFill;
    bool started = false;
    for (size_t i = 0; i < columns.size(); ++i)
    {
        const auto& c = columns[i];
        // With fewer blocks than columns some stay empty. They are skipped, and the lines run
        // straight across the gap.
        if (c.count == 0)
            continue;
        const float x = area.getX() + (float) i + 0.5f;
        const float guardY = yForLevel (c.guard / (float) c.count), airY = yForAir (c.air / (float) c.count);
        // A column with equal minimum and maximum would have no height, so the band is at least
        // one pixel tall.
        levelBand.addRectangle (x - 0.5f, yForLevel (c.levelMax), 1.0f, juce::jmax (1.0f, yForLevel (c.levelMin) - yForLevel (c.levelMax)));
        if (! started)
        {
            levelLine.startNewSubPath (x, yForLevel (c.levelMax));
            guardLine.startNewSubPath (x, guardY);
            airLine.startNewSubPath (x, airY);
            // The fill starts on the bottom line, not on the curve, so that it can be closed along
            // the base.
            airFill.startNewSubPath (x, area.getBottom());
            started = true;
        }
        levelLine.lineTo (x, yForLevel (c.levelMax));
        guardLine.lineTo (x, guardY);
        airLine.lineTo (x, airY);
        airFill.lineTo (x, airY);
    }
    // Without any block the paths are empty, and just the scales, title and legend are drawn.
    if (started)
    {
        // Drops from the last point to the base; closing then runs back along it to the start.
        airFill.lineTo (airFill.getCurrentPosition().x, area.getBottom());
        airFill.closeSubPath();
        g.setGradientFill (juce::ColourGradient (primary.withAlpha ((juce::uint8) 70), 0.0f, area.getY(),
                                                 primary.withAlpha ((juce::uint8) 5), 0.0f, area.getBottom(), false));
        g.fillPath (airFill);
        g.setColour (secondary.withAlpha ((juce::uint8) 90));
        g.fillPath (levelBand);
        g.setColour (secondary);
        g.strokePath (levelLine, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        juce::Path dashed;
        const float pattern[] = { 5.0f, 4.0f };
        // Yields the outlines of the dashes, 5 on and 4 off, which is why the result is filled and
        // not stroked.
        juce::PathStrokeType (1.4f).createDashedStroke (dashed, guardLine, pattern, 2);
        g.setColour (hissColour.withAlpha (0.9f));
        g.fillPath (dashed);
        g.setColour (primary);
        // Drawn last of the series, so the air gain stays visible where the lines cross.
        g.strokePath (airLine, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Title and legend.
    g.setColour (p.text);
    ziv::drawTrackedText (g, title, { 24.0f, 12.0f, 600.0f, 22.0f }, ziv::makeFont (15.0f, 2), 0.5f, juce::Justification::centredLeft);
    plotParts::drawLegend (g, (float) width - 24.0f, { { { primary, "AIR GAIN dB" }, { secondary, "LEVEL dBFS" }, { hissColour, "HISS LIMIT" } } });
    // A juce::Image shares its pixels by reference count, so the picture outlives the canvas.
    return canvas.image;
}
