/*
 * Draws the lift in dB that the enhancer is asked for over a logarithmic frequency axis, with the
 * voice's measured balance and its target behind it when there is one. show and showVoice store
 * new values and repaint on a change. paint then lays down the panel picture, the voice and the
 * curve in that order. The drawing and the conversions between pixels, hertz and dB share one
 * panel rectangle, baseline and dB scale, so they stay aligned.
 */
#include "OlmaAirCurve.h"

#include "ScreenPanel.h"
#include "ui/kit/DrawWithin.h"
#include "ui/design/Palette.h"
#include "ui/design/ReadableText.h"
#include "ui/design/SharedGfx.h"

namespace
{
// frequencyAtX writes the same span as 1000, ten to the power of `decades`; change both together.
constexpr float lowestHz = 20.0f, decades = 3.0f;       // the axis: 20 Hz to 20 kHz
constexpr float baselineAboveBottom = 46.0f;            // 0 dB
constexpr float topMargin = 34.0f, shownRangeDb = 16.0f;  // the baseline to the top margin
// Keeps the frequency just under half the sample rate: at 32 kHz the curve stops following the
// axis at about 15997 Hz and holds that level to the right edge.
constexpr double highestFractionOfRate = 0.4999;        // the axis's top at low rates

} // namespace

OlmaAirCurve::OlmaAirCurve()
{
    // Clicks pass through to whatever lies behind.
    setInterceptsMouseClicks (false, false);
    setOpaque (true);  // its picture holds the screen behind it
}

void OlmaAirCurve::show (double rate, float presencePercent, float airPercent)
{
    // Exact comparison is intended: any change at all repaints, and repeated calls with the same
    // values cost nothing.
    if (rate == sampleRate && presencePercent == presence && airPercent == air)
        return;
    sampleRate = rate;
    presence = presencePercent;
    air = airPercent;
    repaint();
}

juce::Rectangle<float> OlmaAirCurve::getPanel() const
{
    return getLocalBounds().toFloat().reduced ((float) screenPanel::margin);
}

float OlmaAirCurve::getBaseline() const
{
    return getPanel().getBottom() - baselineAboveBottom;
}

float OlmaAirCurve::getPixelsPerDb() const
{
    // A panel 240 high leaves 240 - 46 - 34 = 160 pixels for 16 dB, so 10 per dB. At a height of
    // 80 or less the result is no longer positive, and levelAtY divides by it.
    return (getBaseline() - getPanel().getY() - topMargin) / shownRangeDb;
}

double OlmaAirCurve::frequencyAtX (float x) const
{
    const auto panel = getPanel();
    // Halfway across the panel this gives 20 times the square root of 1000, about 632 Hz.
    const double f = lowestHz * std::pow (1000.0, (double) ((x - panel.getX()) / panel.getWidth()));
    return juce::jlimit (1.0, highestFractionOfRate * sampleRate, f);
}

float OlmaAirCurve::levelAtY (float y) const
{
    return (getBaseline() - y) / getPixelsPerDb();
}

juce::Point<float> OlmaAirCurve::getCurvePoint (int index) const
{
    // Works out the lift anew for a single point; drawCurve works it out once and calls pointOn
    // for the whole line.
    return pointOn (EnhancerEngine::requestedLift (sampleRate, presence * 0.01f, air * 0.01f), index);
}

juce::Point<float> OlmaAirCurve::pointOn (const EnhancerEngine::RequestedLift& lift, int index) const
{
    const auto panel = getPanel();
    const float x = panel.getX() + (float) index * panel.getWidth() / (float) segments;
    // Index 0 is the panel's left edge and `segments` its right edge, so there is one more point
    // than segments.
    return { x, getBaseline() - lift.levelDb (frequencyAtX (x)) * getPixelsPerDb() };
}

void OlmaAirCurve::showVoice (const std::optional<Voice>& v)
{
    if (v == voice)
        return;
    voice = v;
    repaint();
}

float OlmaAirCurve::xForHz (double hz) const
{
    // The inverse of frequencyAtX without its limits: 200 Hz is one decade up, a third of the way
    // across.
    const auto panel = getPanel();
    return panel.getX() + (float) (std::log10 (hz / lowestHz) / decades) * panel.getWidth();
}

// Shares the curve's dB scale but not its zero: a balance of 0 lies 16 dB above the baseline, and
// -16 falls on it.
float OlmaAirCurve::yForBalance (float db) const
{
    // 0 dB (the voice's 1-2 kHz level) at the top of the curve's range.
    return getBaseline() - (shownRangeDb + db) * getPixelsPerDb();
}

juce::Point<float> OlmaAirCurve::voicePoint (int band) const
{
    const auto b = (size_t) band;
    // With no voice set, this point and the target's fall back to 0 dB instead of reading an empty
    // optional.
    return { xForHz (VoiceBalance::bandCentresHz[b]), yForBalance (voice ? voice->levelDb[b] : 0.0f) };
}

juce::Point<float> OlmaAirCurve::targetPoint (int band) const
{
    return { xForHz (VoiceBalance::bandCentresHz[(size_t) band]), yForBalance (voice ? voice->target.bandDb (band) : 0.0f) };
}

void OlmaAirCurve::paint (juce::Graphics& g)
{
    // What drawPanel draws does not depend on the sample rate, the amounts or the voice, so it can
    // be kept as a picture while those change.
    picture.paint (g, *this, ziv::PictureKey::look(), [this] (ziv::Canvas& c) { drawPanel (c.g); });
    ziv::drawWithin (g, getPanel().getSmallestIntegerContainer(), [&]
    {
        if (voice)
            drawVoice (g);
        drawCurve (g);
    });
}

// Needs a voice: `voice` is dereferenced without a test here, and paint makes that test.
void OlmaAirCurve::drawVoice (juce::Graphics& g)
{
    const auto& p = ziv::palette();
    // The target: dashed, quiet.
    g.setColour (p.text.withAlpha ((juce::uint8) 90));
    for (int b = 0; b + 1 < VoiceBalance::bandCount; ++b)
        screenPanel::fillDashedLine (g, targetPoint (b), targetPoint (b + 1), 1.2f, 4.0f, 3.0f, line, dashes);

    // The voice: a line through the bands it has, a dot on each.
    voiceLine.clear();
    // Tells whether the previous band was present. If band 2 of 0 to 4 is missing, the line breaks
    // into 0-1 and 3-4 rather than bridging the gap.
    bool open = false;
    for (int b = 0; b < VoiceBalance::bandCount; ++b)
    {
        if (! voice->present[(size_t) b])
        {
            open = false;
            continue;
        }
        const auto point = voicePoint (b);
        if (open)
            voiceLine.lineTo (point);
        else
            voiceLine.startNewSubPath (point);
        open = true;
    }
    g.setColour (p.textSecondary);
    g.strokePath (voiceLine, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // A band with no neighbours has no line through it, so its dot is the only thing that shows
    // it.
    for (int b = 0; b < VoiceBalance::bandCount; ++b)
        if (voice->present[(size_t) b])
            g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (voicePoint (b)));
}

void OlmaAirCurve::drawPanel (juce::Graphics& g)
{
    const auto& p = ziv::palette();
    const auto panel = getPanel();
    const float x0 = panel.getX(), y0 = panel.getY(), W = panel.getWidth(), H = panel.getHeight(), bottom = panel.getBottom();

    // The component is opaque, so it must also fill the margin around the panel.
    ziv::paintBehind (g, *this, getLocalBounds());
    screenPanel::drawBody (g, panel);
    screenPanel::drawTitle (g, "AIR CURVE", panel);

    // Hides the member of the same name and follows the same mapping; the floor of 1 Hz keeps the
    // logarithm defined.
    const auto xForHz = [=] (float f) { return (std::log10 (std::max (f, 1.0f)) - std::log10 (lowestHz)) / decades * W + x0; };

    g.setColour (p.grid);
    // 1, 5 and 10 kHz are left out of this list and get labels below.
    for (float f : { 100.0f, 200.0f, 300.0f, 400.0f, 500.0f, 600.0f, 700.0f, 800.0f, 900.0f, 2000.0f, 3000.0f, 4000.0f,
                     6000.0f, 7000.0f, 8000.0f, 9000.0f })
        g.fillRect (xForHz (f), y0 + 1.0f, 1.0f, H - 2.0f);

    g.setColour (p.textSecondary);
    g.setFont (ziv::readableFont (g, ziv::makeFont (9.5f, 0)));
    for (auto [f, label] : { std::pair<float, const char*> { 1000.0f, "1K" }, { 5000.0f, "5K" }, { 10000.0f, "10K" } })
        g.drawText (label, juce::Rectangle<float> (xForHz (f) + 3.0f, bottom - 18.0f, 30.0f, 12.0f), juce::Justification::centredLeft, true);

    const float baseline = getBaseline();
    g.setColour (p.text.withAlpha ((juce::uint8) 64));
    screenPanel::fillDashedLine (g, { x0, baseline }, { x0 + W, baseline }, 1.0f, 3.0f, 4.0f, line, dashes);
}

void OlmaAirCurve::drawCurve (juce::Graphics& g)
{
    const auto& a = ziv::accents();
    const auto panel = getPanel();
    const float x0 = panel.getX(), y0 = panel.getY(), W = panel.getWidth(), bottom = panel.getBottom();

    const auto lift = EnhancerEngine::requestedLift (sampleRate, presence * 0.01f, air * 0.01f);
    curve.clear();
    fill.clear();
    // The fill starts and ends one pixel above the panel's bottom and follows the curve in
    // between, which makes it a closed shape; the curve itself stays open for stroking.
    fill.startNewSubPath (x0, bottom - 1.0f);
    for (int i = 0; i <= segments; ++i)
    {
        const auto point = pointOn (lift, i);
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
        fill.lineTo (point);
    }
    fill.lineTo (x0 + W, bottom - 1.0f);
    fill.closeSubPath();

    g.setGradientFill (juce::ColourGradient (a.primary.withAlpha ((juce::uint8) 76), 0.0f, y0, a.primary.withAlpha ((juce::uint8) 5), 0.0f, bottom, false));
    g.fillPath (fill);

    juce::ColourGradient stroke (a.primary, x0, 0.0f, a.secondary, x0 + W, 0.0f, false);
    // First a wide stroke at 35% opacity as a glow, then a narrow one on top of it.
    stroke.multiplyOpacity (0.35f);
    g.setGradientFill (stroke);
    g.strokePath (curve, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // multiplyOpacity acts on the already dimmed gradient: 0.35 times 2.857143 is 1, back to full
    // strength. Changing the first factor means changing this one to its reciprocal.
    stroke.multiplyOpacity (2.857143f);
    g.setGradientFill (stroke);
    g.strokePath (curve, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
