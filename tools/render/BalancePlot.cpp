/*
 * Draws a chart of band levels as an image and can stack it under another picture. Bands and dB
 * values go through one pair of mapping functions, so grid, labels and curves share the same axes.
 * Measured curves may have gaps, while the target is one unbroken line. Curves are painted target
 * first, then input, then output, so a later one covers an earlier one where they meet.
 */
#include "BalancePlot.h"

#include "PlotParts.h"
#include "common/ProductInfo.h"
#include "ui/design/Palette.h"
#include "ui/design/SharedGfx.h"
#include "ui/design/TrackedText.h"


namespace balancePlot
{
namespace
{
constexpr float topDb = 6.0f, bottomDb = -36.0f;
// On the 1200 x 300 canvas this spans x 64 to 1136 and y 56 to 256, so the 42 dB range gets 200
// pixels, about 4.8 per dB.
const juce::Rectangle<float> area { 64.0f, 56.0f, (float) width - 128.0f, (float) height - 100.0f };

// The added half centres each point in its own column: with 13 bands over 1072 pixels, band 0 lies
// near x 105 and band 12 near x 1095.
float xForBand (int band)
{
    // Evenly spaced: the bands are a third of an octave apart.
    return area.getX() + area.getWidth() * ((float) band + 0.5f) / (float) VoiceBalance::bandCount;
}

float yForDb (float db)
{
    // Levels outside the range are pinned to the edge: -50 dB lands on the bottom line at y 256,
    // while 0 dB lies near y 85.
    return area.getBottom() - area.getHeight() * juce::jlimit (0.0f, 1.0f, (db - bottomDb) / (topDb - bottomDb));
}

juce::Path lineThrough (const VoiceBalance::Measure& m)
{
    juce::Path path;
    bool open = false;
    for (int b = 0; b < VoiceBalance::bandCount; ++b)
    {
        if (! m.present[(size_t) b] || m.activeFrames == 0)
        {
            // An absent band ends the piece, so the next present one starts a new piece instead of
            // being joined across the gap. With no active frames the path stays empty.
            open = false;
            continue;
        }
        const juce::Point<float> point { xForBand (b), yForDb (m.relativeDb (b)) };
        if (open)
            path.lineTo (point);
        else
            path.startNewSubPath (point);
        open = true;
    }
    return path;
}

// The bands' centres as they are named.
constexpr const char* bandNames[VoiceBalance::bandCount] = { "1k", "1.25k", "1.6k", "2k", "2.5k", "3.15k", "4k",
                                                             "5k", "6.3k", "8k", "10k", "12.5k", "16k" };
} // namespace

juce::Image draw (const LearnProposal& learned, const std::optional<VoiceBalance::Measure>& output)
{
    const auto& p = ziv::darkPalette();
    const juce::Colour primary (product::primaryAccent), secondary (product::secondaryAccent);
    plotParts::Canvas canvas (width, height, area);
    auto& g = canvas.g;

    // dB against the 1-2 kHz bands every 6 dB on the left; the bands below.
    g.setFont (ziv::makeFont (11.0f, 0));
    // Steps of 6 are exact in float, so the loop reaches topDb itself and the test for 0 below can
    // use ==.
    for (float db = bottomDb; db <= topDb; db += 6.0f)
    {
        g.setColour (db == 0.0f ? p.textSecondary.withAlpha (0.5f) : p.grid);
        g.fillRect (area.getX(), yForDb (db), area.getWidth(), 1.0f);
        g.setColour (p.textSecondary);
        g.drawText ((db > 0.0f ? "+" : "") + juce::String ((int) db), juce::Rectangle<float> (8.0f, yForDb (db) - 7.0f, 44.0f, 14.0f),
                    juce::Justification::centredRight, false);
    }
    for (int b = 0; b < VoiceBalance::bandCount; ++b)
        g.drawText (bandNames[b],
                    juce::Rectangle<float> (xForBand (b) - 30.0f, area.getBottom() + 16.0f, 60.0f, 14.0f), juce::Justification::centred, false);

    // The target, dashed; the input; the output.
    juce::Path target;
    for (int b = 0; b < VoiceBalance::bandCount; ++b)
    {
        const juce::Point<float> point { xForBand (b), yForDb (learned.target.bandDb (b)) };
        if (b == 0)
            target.startNewSubPath (point);
        else
            target.lineTo (point);
    }
    juce::Path dashed;
    const float pattern[] = { 6.0f, 5.0f };
    // The result is the outline of the dashes (6 long, 5 apart), so it is filled below, not
    // stroked.
    juce::PathStrokeType (1.6f).createDashedStroke (dashed, target, pattern, 2);
    g.setColour (p.text.withAlpha (0.7f));
    g.fillPath (dashed);
    const auto stroke = juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (secondary);
    g.strokePath (lineThrough (learned.measured), stroke);
    if (output)
    {
        g.setColour (primary);
        g.strokePath (lineThrough (*output), stroke);
    }

    // Title and legend.
    g.setColour (p.text);
    ziv::drawTrackedText (g, "BALANCE:  " + juce::String (learned.outcomeText()).toUpperCase(), { 24.0f, 12.0f, 760.0f, 22.0f },
                          ziv::makeFont (13.0f, 2), 0.5f, juce::Justification::centredLeft);
    plotParts::drawLegend (g, (float) width - 24.0f, { { { secondary, "INPUT" }, { primary, "OUTPUT" }, { p.text.withAlpha (0.7f), "TARGET" } } });
    return canvas.image;
}

juce::Image below (const juce::Image& readout, const juce::Image& balance)
{
    // Cleared to transparent, because beside a narrower picture a strip stays unpainted.
    juce::Image both (juce::Image::ARGB, juce::jmax (readout.getWidth(), balance.getWidth()), readout.getHeight() + balance.getHeight(), true);
    juce::Graphics g (both);
    g.drawImageAt (readout, 0, 0);
    g.drawImageAt (balance, 0, readout.getHeight());
    return both;
}
} // namespace balancePlot
