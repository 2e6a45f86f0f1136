#include "OlmaScreen.h"

#include "FilterDesign.h"
#include "Parameters.h"
#include "processor/OlmaProcessor.h"
#include "ui/kit/Palette.h"
#include "ui/kit/SharedGfx.h"
#include "ui/kit/TrackedText.h"

#include <complex>

namespace
{
constexpr double pi = 3.141592653589793;

// Easing of the displayed air gain per tick: fast rise, slower fall.
constexpr float riseRate = 0.5f, fallRate = 0.15f;
constexpr float phasePerTick = 0.012f;

constexpr float orbRadius = 146.0f;
constexpr float particleReach = 207.0f;  // the farthest a particle's edge gets from the orb's centre
constexpr float particleFreeHalfSide = 100.0f;  // a square no particle reaches (they stay 143 px out)
constexpr float litArcInner = 111.0f, litArcOuter = 142.0f;  // the lit segments with their glow, short of the particles
const juce::Rectangle<float> airCurveArea { 26.0f, 110.0f, 300.0f, 150.0f };
constexpr int arcSegments = 64;
const juce::Colour hissColour (0xFFFF5F7E);

juce::Colour panelFill()
{
    return ziv::lightTheme.load() ? juce::Colours::white.withAlpha ((juce::uint8) 140)
                                  : juce::Colour (0xFF0B1018).withAlpha ((juce::uint8) 204);
}

void drawInsetPanel (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (panelFill());
    g.fillRoundedRectangle (area, 10.0f);
    g.setColour (ziv::palette().line);
    g.drawRoundedRectangle (area, 10.0f, 1.0f);
}

// Fills the dashed line from `from` to `to`; `line` and `dashed` are the caller's, reused.
void fillDashedLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float thickness, float on, float off,
                     juce::Path& line, juce::Path& dashed)
{
    line.clear();
    line.startNewSubPath (from);
    line.lineTo (to);
    dashed.clear();
    const float pattern[] = { on, off };
    juce::PathStrokeType (thickness).createDashedStroke (dashed, line, pattern, 2);
    g.fillPath (dashed);
}

// |m0 + (m2 + j·m1·v) / (1 − v² + j·k·v)| with v = tan(π·f/fs) / g, in single precision.
float magnitude (const SvfCoefficients& c, double frequency, double sampleRate)
{
    const float v = (float) std::tan (pi * frequency / sampleRate) / c.g;
    const std::complex<float> quotient = std::complex<float> (c.m2, c.m1 * v) / std::complex<float> (1.0f - v * v, c.k * v);
    return std::max (std::abs (c.m0 + quotient), 0.000001f);
}
} // namespace

OlmaScreen::OlmaScreen (OlmaProcessor& p)
    : processor (p), levelHistory ((size_t) historyLength, -100.0f)
{
    // The same pattern in every editor, every run.
    juce::Random random (7);
    particles.reserve ((size_t) particleCount);
    for (int i = 0; i < particleCount; ++i)
    {
        const float u1 = random.nextFloat(), u2 = random.nextFloat(), u3 = random.nextFloat(), u4 = random.nextFloat();
        particles.push_back ({ u1 * 6.2831855f, 1.02f + 0.35f * u2, 0.8f + 1.8f * u3, 0.2f + 0.8f * u4 });
    }
    setInterceptsMouseClicks (false, false);
    // It paints its parent's backdrop into its kept layer: nothing behind it needs repainting.
    setOpaque (true);
}

OlmaScreen::~OlmaScreen() = default;

void OlmaScreen::tick()
{
    const float previousAir = displayedAirDb, previousHiss = hissLimitDb;
    const float previousLevel = levelHistory[(size_t) ((historyWriteIndex + historyLength - 1) % historyLength)];

    const auto& readout = processor.getReadout();
    const float target = readout.airGainDb.load();
    displayedAirDb += (target - displayedAirDb) * (target > displayedAirDb ? riseRate : fallRate);
    phase += phasePerTick;
    const float level = readout.levelDb.load();
    levelHistory[(size_t) historyWriteIndex] = level;
    historyWriteIndex = (historyWriteIndex + 1) % historyLength;
    hissLimitDb = readout.guardThresholdDb.load();
    steadyTicks = level == previousLevel ? juce::jmin (steadyTicks + 1, historyLength) : 0;

    lastTickPieceCount = 0;

    // A parameter the kept layer shows has moved: everything is drawn anew.
    const float presence = parameterValue (ParameterIDs::presence), air = parameterValue (ParameterIDs::air),
                clean = parameterValue (ParameterIDs::clean);
    const double rate = processor.getEngineSampleRate();
    if (presence != lastPresence || air != lastAir || clean != lastClean || rate != lastSampleRate)
    {
        lastPresence = presence;
        lastAir = air;
        lastClean = clean;
        lastSampleRate = rate;
        askToRepaint (getLocalBounds());
        return;
    }

    // Only what moved: the particles' ring (four bands around the disc, which no particle
    // reaches), or with it the arc and number when what they show changed (the readout reaches
    // into the bands: the orb as one piece then), and the trace while it still moves. The pieces
    // never overlap, so asking for them allocates nothing once the lists have grown.
    const auto orb = getOrbArea();
    if (shownReadout (displayedAirDb) != shownReadout (previousAir))
    {
        askToRepaint (orb.getUnion (getReadoutArea()));
    }
    else
    {
        const auto c = orbCentre();
        const auto disc = juce::Rectangle<float> (c.x - particleFreeHalfSide, c.y - particleFreeHalfSide, 2.0f * particleFreeHalfSide,
                                                  2.0f * particleFreeHalfSide).getSmallestIntegerContainer().reduced (1);
        askToRepaint (orb.withBottom (disc.getY()));
        askToRepaint (orb.withTop (disc.getBottom()));
        askToRepaint (orb.withTop (disc.getY()).withBottom (disc.getBottom()).withRight (disc.getX()));
        askToRepaint (orb.withTop (disc.getY()).withBottom (disc.getBottom()).withLeft (disc.getRight()));
    }
    if (steadyTicks < historyLength || hissLimitDb != previousHiss)
        askToRepaint (getGuardArea());
}

void OlmaScreen::askToRepaint (juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;
    if (lastTickPieceCount < lastTickPieces.size())
        lastTickPieces[lastTickPieceCount++] = area;
    repaint (area);
}

juce::RectangleList<int> OlmaScreen::getLastTickArea() const
{
    juce::RectangleList<int> area;
    for (size_t i = 0; i < lastTickPieceCount; ++i)
        area.add (lastTickPieces[i]);
    return area;
}

juce::int64 OlmaScreen::shownReadout (float airDb)
{
    // What the arc, the glow and the number show of a gain: lit segments, glow alpha, hundredths.
    const int lit = litSegments (airDb);
    const int glow = juce::roundToInt ((juce::jlimit (0.0f, 1.0f, airDb * 0.125f) * 0.22f + 0.08f) * 255.0f);
    return ((juce::int64) lit << 40) | ((juce::int64) glow << 32) | (juce::int64) (juce::uint32) juce::roundToInt (airDb * 100.0f);
}

juce::Rectangle<float> OlmaScreen::particleBounds (const Particle& particle, float atPhase) const
{
    const auto c = orbCentre();
    const float beta = particle.speed * atPhase * 0.25f + particle.angle;
    const float r = (std::sin (2.0f * atPhase + 3.0f * particle.angle) * 0.03f + particle.radius) * orbRadius;
    return { c.x + std::sin (beta) * r - particle.size / 2.0f, c.y - std::cos (beta) * r - particle.size / 2.0f,
             particle.size, particle.size };
}

juce::Point<float> OlmaScreen::orbCentre() const
{
    return { (float) getWidth() / 2.0f, (float) getHeight() / 2.0f + 4.0f };
}

juce::Rectangle<int> OlmaScreen::getOrbArea() const
{
    const auto c = orbCentre();
    return juce::Rectangle<float> (c.x - particleReach, c.y - particleReach, 2.0f * particleReach, 2.0f * particleReach)
        .getSmallestIntegerContainer()
        .getIntersection (getLocalBounds());
}

juce::Rectangle<int> OlmaScreen::getReadoutArea() const
{
    // The arc meter's lit segments reach 137.24 + 3.5 pixels from the centre; the particles start beyond.
    const auto c = orbCentre();
    return juce::Rectangle<float> (c.x - 141.0f, c.y - 141.0f, 282.0f, 282.0f).getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

juce::Rectangle<int> OlmaScreen::getGuardArea() const
{
    return juce::Rectangle<int> (getWidth() - 326, 110, 300, 150).expanded (1).getIntersection (getLocalBounds());
}

void OlmaScreen::setCachingEnabled (bool shouldCache)
{
    cachingEnabled = shouldCache;
    repaint();
}

float OlmaScreen::yForDb (float db)
{
    return 230.0f - 86.0f * juce::jlimit (0.0f, 1.0f, (db + 80.0f) / 70.0f);
}

OlmaScreen::AirResponse::AirResponse (double fs, float presencePercent, float airPercent)
    : sampleRate (fs),
      bell (makeBell (fs, 4200.0f, 0.8f, presencePercent * 6.0f * 0.01f)),
      shelf (makeHighShelf (fs, 9000.0f, 0.6f, airPercent * 12.0f * 0.01f))
{
}

float OlmaScreen::AirResponse::levelDb (double frequency) const
{
    return 20.0f * std::log10 (magnitude (bell, frequency, sampleRate)) + 20.0f * std::log10 (magnitude (shelf, frequency, sampleRate));
}

float OlmaScreen::parameterValue (const char* id) const
{
    return processor.parameters.getRawParameterValue (id)->load();
}

bool OlmaScreen::LayerKey::operator== (const LayerKey& o) const
{
    return placement == o.placement && light == o.light && primary == o.primary && secondary == o.secondary && presence == o.presence && air == o.air
        && clean == o.clean && sampleRate == o.sampleRate;
}

OlmaScreen::LayerKey OlmaScreen::keyFor (juce::Graphics& g) const
{
    LayerKey key;
    key.placement = ziv::DeviceLayer::placementFor (g, *this);
    key.light = ziv::lightTheme.load();
    key.primary = ziv::accents().primary.getARGB();
    key.secondary = ziv::accents().secondary.getARGB();
    key.presence = parameterValue (ParameterIDs::presence);
    key.air = parameterValue (ParameterIDs::air);
    key.clean = parameterValue (ParameterIDs::clean) > 0.5f;
    key.sampleRate = processor.getEngineSampleRate();
    return key;
}

void OlmaScreen::buildStaticLayer (const LayerKey& key)
{
    staticKey = key;
    ++staticLayerBuilds;
    // With the parent's backdrop in it the layer is opaque, and an opaque picture is copied, not blended.
    // With its parent's backdrop at the corners and its own fill elsewhere, every pixel is drawn.
    staticLayer.prepare (key.placement, getParentComponent() != nullptr ? juce::Image::RGB : juce::Image::ARGB, getParentComponent() != nullptr);
    auto& layer = staticLayer.image;
    const auto toLayer = staticLayer.getTransform();
    {
        juce::Graphics g (layer);
        g.addTransform (toLayer);
        drawBackground (g, &staticLayer);
        drawAirCurve (g, airCurveArea);
        drawGuardPanel (g);
        drawGuardStatus (g);
        drawOrbDisc (g);
    }

    // The fully lit arc over what lies under the readout, then the unlit scale into the layer.
    const auto area = getReadoutArea();
    const auto device = area.toFloat().transformedBy (toLayer).getSmallestIntegerContainer().getIntersection (layer.getBounds());
    litArc = layer.getClippedImage (device).createCopy();
    {
        juce::Graphics g (litArc);
        g.addTransform (toLayer.translated ((float) -device.getX(), (float) -device.getY()));
        drawArc (g, arcSegments, false);
    }
    litArcOrigin = device.getPosition();
    {
        juce::Graphics g (layer);
        g.addTransform (toLayer);
        drawArc (g, 0, true);
    }
}

void OlmaScreen::paint (juce::Graphics& g)
{
    if (! cachingEnabled)
    {
        drawBackground (g, nullptr);
        drawAirCurve (g, airCurveArea);
        drawGuardPanel (g);
        drawGuardTrace (g);
        drawGuardStatus (g);
        drawOrbBelowDisc (g);
        drawOrbDisc (g);
        drawOrbReadout (g);
        return;
    }

    const auto key = keyFor (g);
    if (staticLayer.isNull() || key != staticKey)
        buildStaticLayer (key);
    staticLayer.drawTo (g);

    if (g.clipRegionIntersects (getGuardArea()))
        drawGuardTrace (g);
    if (g.clipRegionIntersects (getOrbArea()))
        drawOrbBelowDisc (g);
    if (g.clipRegionIntersects (getReadoutArea()))
        drawOrbReadout (g);
}

void OlmaScreen::drawBackground (juce::Graphics& g, ziv::DeviceLayer* layer)
{
    const auto& p = ziv::palette();
    const float w = (float) getWidth(), h = (float) getHeight();
    constexpr float corner = 12.0f;

    // The backdrop the screen stands on (its parent's own paint), so that the screen is opaque
    // and a tick never repaints what lies behind it.
    if (auto* parent = getParentComponent())
    {
        const auto paintParentIn = [&] (juce::Rectangle<int> area)
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (area);
            g.addTransform (juce::AffineTransform::translation ((float) -getX(), (float) -getY()));
            parent->paint (g);
        };
        if (layer == nullptr)
        {
            paintParentIn (getLocalBounds());
        }
        else
        {
            // The screen's own fill is opaque: only its border and rounded corners let the backdrop through.
            const int W = getWidth(), H = getHeight(), c = (int) corner + 1;
            for (const auto& r : { juce::Rectangle<int> (0, 0, W, 1), { 0, H - 1, W, 1 }, { 0, 0, 1, H }, { W - 1, 0, 1, H },
                                   { 0, 0, c, c }, { W - c, 0, c, c }, { 0, H - c, c, c }, { W - c, H - c, c, c } })
                paintParentIn (r);
        }
    }

    // The fill, and in the dark theme a vignette: clear in the middle, darkest in the corners.
    const bool vignette = ! ziv::lightTheme.load();
    const auto clear = juce::Colours::black.withAlpha ((juce::uint8) 0), dark = juce::Colours::black.withAlpha ((juce::uint8) 140);
    if (layer != nullptr)
    {
        // Straight into the layer's pixels, in one opaque pass.
        layer->fillGradient (getLocalBounds().toFloat(), corner,
                             juce::ColourGradient (p.screenBackground, w / 2.0f, h / 2.0f,
                                                   vignette ? p.screenBackground.overlaidWith (dark) : p.screenBackground, 0.0f, 0.0f, true));
    }
    else
    {
        g.setColour (p.screenBackground);
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);
        if (vignette)
        {
            g.setGradientFill (juce::ColourGradient (clear, w / 2.0f, h / 2.0f, dark, 0.0f, 0.0f, true));
            g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);
        }
    }

    g.setColour (p.line);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), corner, 1.0f);
}

void OlmaScreen::drawAirCurve (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& p = ziv::palette();
    const auto& a = ziv::accents();
    const float x0 = area.getX(), y0 = area.getY(), W = area.getWidth(), H = area.getHeight(), bottom = y0 + H;

    drawInsetPanel (g, area);
    g.setColour (p.textSecondary);
    ziv::drawTrackedText (g, "AIR CURVE", { x0 + 14.0f, y0 + 10.0f, 200.0f, 14.0f }, ziv::makeFont (10.0f, 2), 2.6f,
                          juce::Justification::centredLeft);

    const auto xForHz = [=] (float f) { return (std::log10 (std::max (f, 1.0f)) - std::log10 (20.0f)) / 3.0f * W + x0; };

    g.setColour (p.grid);
    for (float f : { 100.0f, 200.0f, 300.0f, 400.0f, 500.0f, 600.0f, 700.0f, 800.0f, 900.0f, 2000.0f, 3000.0f, 4000.0f,
                     6000.0f, 7000.0f, 8000.0f, 9000.0f })
        g.fillRect (xForHz (f), y0 + 1.0f, 1.0f, H - 2.0f);

    g.setColour (p.textSecondary);
    g.setFont (ziv::makeFont (9.5f, 0));
    for (auto [f, label] : { std::pair<float, const char*> { 1000.0f, "1K" }, { 5000.0f, "5K" }, { 10000.0f, "10K" } })
        g.drawText (label, juce::Rectangle<float> (xForHz (f) + 3.0f, bottom - 18.0f, 30.0f, 12.0f), juce::Justification::centredLeft, true);

    const double fs = processor.getEngineSampleRate();
    const AirResponse response (fs, parameterValue (ParameterIDs::presence), parameterValue (ParameterIDs::air));
    const float baseline = bottom - 46.0f;
    const float pixelsPerDb = (baseline - y0 - 34.0f) / 16.0f;

    juce::Path curve, fill;
    fill.startNewSubPath (x0, bottom - 1.0f);
    for (int i = 0; i <= 120; ++i)
    {
        const float x = x0 + (float) i * W / 120.0f;
        const double f = juce::jlimit (1.0, 0.4999 * fs, 20.0 * std::pow (1000.0, (double) ((x - x0) / W)));
        const float y = baseline - response.levelDb (f) * pixelsPerDb;
        if (i == 0)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
        fill.lineTo (x, y);
    }
    fill.lineTo (x0 + W, bottom - 1.0f);
    fill.closeSubPath();

    g.setColour (p.text.withAlpha ((juce::uint8) 64));
    fillDashedLine (g, { x0, baseline }, { x0 + W, baseline }, 1.0f, 3.0f, 4.0f, line, dashes);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (juce::roundToInt (x0), juce::roundToInt (y0), juce::roundToInt (W), juce::roundToInt (H));
    g.setGradientFill (juce::ColourGradient (a.primary.withAlpha ((juce::uint8) 76), 0.0f, y0, a.primary.withAlpha ((juce::uint8) 5), 0.0f, bottom, false));
    g.fillPath (fill);

    juce::ColourGradient stroke (a.primary, x0, 0.0f, a.secondary, x0 + W, 0.0f, false);
    stroke.multiplyOpacity (0.35f);
    g.setGradientFill (stroke);
    g.strokePath (curve, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    stroke.multiplyOpacity (2.857143f);
    g.setGradientFill (stroke);
    g.strokePath (curve, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void OlmaScreen::drawGuardPanel (juce::Graphics& g)
{
    const auto& p = ziv::palette();
    const auto& a = ziv::accents();
    const bool light = ziv::lightTheme.load();
    const float x = (float) getWidth() - 326.0f;
    const bool on = parameterValue (ParameterIDs::clean) > 0.5f;

    drawInsetPanel (g, { x, 110.0f, 300.0f, 150.0f });

    g.setColour (p.textSecondary);
    ziv::drawTrackedText (g, "CLEAN GUARD", { x + 14.0f, 120.0f, 200.0f, 14.0f }, ziv::makeFont (10.0f, 2), 2.6f,
                          juce::Justification::centredLeft);

    g.setColour (on ? (light ? a.primary.interpolatedWith (juce::Colours::black, 0.42f) : a.primary) : p.textSecondary);
    ziv::drawTrackedText (g, on ? "ON" : "OFF", { x + 240.0f, 120.0f, 46.0f, 14.0f }, ziv::makeFont (10.0f, 2), 2.0f,
                          juce::Justification::centredRight);
}

void OlmaScreen::drawGuardTrace (juce::Graphics& g)
{
    const auto& a = ziv::accents();
    const float x = (float) getWidth() - 326.0f;
    const bool on = parameterValue (ParameterIDs::clean) > 0.5f;

    const float limitY = yForDb (hissLimitDb);
    g.setColour (hissColour.withAlpha (on ? 0.9f : 0.35f));
    fillDashedLine (g, { x + 12.0f, limitY }, { x + 288.0f, limitY }, 1.4f, 5.0f, 4.0f, line, dashes);

    // The last four seconds, oldest at the left.
    trace.clear();
    for (int i = 0; i < historyLength; ++i)
    {
        const juce::Point<float> point { x + 12.0f + (float) i * 276.0f / (float) (historyLength - 1),
                                         yForDb (levelHistory[(size_t) ((historyWriteIndex + i) % historyLength)]) };
        if (i == 0)
            trace.startNewSubPath (point);
        else
            trace.lineTo (point);
    }

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (juce::roundToInt (x), 110, 300, 150);
    g.setColour (a.secondary.withAlpha ((juce::uint8) 64));
    g.strokePath (trace, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (a.secondary);
    g.strokePath (trace, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Over the trace, so that the trace never runs through it.
    g.setColour (hissColour.withAlpha (on ? 1.0f : 0.4f));
    ziv::drawTrackedText (g, "HISS LIMIT", { x + 170.0f, limitY - 17.0f, 116.0f, 12.0f }, ziv::makeFont (9.0f, 1), 1.6f,
                          juce::Justification::centredRight);
}

void OlmaScreen::drawGuardStatus (juce::Graphics& g)
{
    const float x = (float) getWidth() - 326.0f;
    const bool on = parameterValue (ParameterIDs::clean) > 0.5f;
    g.setColour (ziv::palette().textSecondary);
    const juce::String status = on ? juce::String (juce::CharPointer_UTF8 ("NO NOISE ADDED  \xc2\xb7  HARSHNESS CONTROLLED"))
                                   : juce::String ("AIR ALWAYS ON");
    ziv::drawTrackedText (g, status, { x + 14.0f, 236.0f, 280.0f, 14.0f }, ziv::makeFont (9.5f, 2), 1.8f,
                          juce::Justification::centredLeft);
}

void OlmaScreen::drawOrbBelowDisc (juce::Graphics& g)
{
    const auto& p = ziv::palette();
    const auto& a = ziv::accents();
    const bool light = ziv::lightTheme.load();
    const auto c = orbCentre();
    const float level = juce::jlimit (0.0f, 1.0f, displayedAirDb * 0.125f);

    for (const auto& particle : particles)
    {
        // A pixel of margin for the edge's antialiasing.
        const auto bounds = particleBounds (particle, phase);
        if (! g.clipRegionIntersects (bounds.expanded (1.0f).getSmallestIntegerContainer()))
            continue;  // nothing of it to draw here
        const float alpha = (std::sin (3.0f * phase + 5.0f * particle.angle) * 0.5f + 0.5f) * (level * 0.5f + 0.25f)
                          * (light ? 0.7f : 1.0f);
        g.setColour ((particle.speed > 0.6f ? a.secondary : a.primary).withAlpha (alpha));
        g.fillEllipse (bounds);
    }

    g.setColour (a.primary.withAlpha (0.18f));
    g.drawEllipse (c.x - orbRadius, c.y - orbRadius, 2.0f * orbRadius, 2.0f * orbRadius, 1.2f);

    if (! cachingEnabled)
    {
        drawArc (g, litSegments (displayedAirDb), true);
        return;
    }

    // The arc as kept: the unlit scale lies in the kept layer; the lit part is copied from the
    // fully lit picture, inside a wedge up to the last lit segment (segments never touch).
    const int lit = litSegments (displayedAirDb);
    if (lit == 0 || litArc.isNull() || ! g.clipRegionIntersects (getReadoutArea()))
        return;
    const float step = 5.340708f / (float) (arcSegments - 1);
    juce::Graphics::ScopedSaveState saved (g);
    wedge.clear();
    wedge.addPieSegment (c.x - litArcOuter, c.y - litArcOuter, 2.0f * litArcOuter, 2.0f * litArcOuter, -2.670354f - step / 2.0f,
                         -2.670354f + ((float) lit - 0.5f) * step, litArcInner / litArcOuter);
    g.reduceClipRegion (wedge);
    g.setOpacity (1.0f);  // an image is drawn at the current colour's opacity
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    const auto& placement = staticKey.placement;
    g.drawImageTransformed (litArc, juce::AffineTransform::translation ((float) litArcOrigin.x - placement.phaseX,
                                                                        (float) litArcOrigin.y - placement.phaseY)
                                        .scaled (1.0f / placement.scale));
}

int OlmaScreen::litSegments (float airDb)
{
    const float fill = juce::jlimit (0.0f, 1.0f, airDb / 12.0f);
    int lit = 0;
    for (int i = 0; i < arcSegments; ++i)
        if (fill >= (float) i / (float) (arcSegments - 1) && fill > 0.003f)
            lit = i + 1;
    return lit;
}

void OlmaScreen::drawArc (juce::Graphics& g, int lit, bool drawUnlit)
{
    const auto& a = ziv::accents();
    const auto c = orbCentre();
    // The unlit segments share one colour: one fill for all of them.
    unlitSegments.clear();
    for (int i = 0; i < arcSegments; ++i)
    {
        const float t = (float) i / (float) (arcSegments - 1);
        const float theta = t * 5.340708f - 2.670354f;
        const juce::Line<float> segment (c.x + std::sin (theta) * 116.8f, c.y - std::cos (theta) * 116.8f,
                                         c.x + std::sin (theta) * 137.24f, c.y - std::cos (theta) * 137.24f);
        if (i < lit)
        {
            const auto colour = a.primary.interpolatedWith (a.secondary, t);
            g.setColour (colour.withAlpha (0.25f));
            g.drawLine (segment, 7.0f);
            g.setColour (colour);
            g.drawLine (segment, 3.0f);
        }
        else if (drawUnlit)
        {
            unlitSegments.addLineSegment (segment, 3.0f);
        }
    }
    g.setColour (ziv::palette().tickOff);
    g.fillPath (unlitSegments);
}

void OlmaScreen::drawOrbDisc (juce::Graphics& g)
{
    const auto& a = ziv::accents();
    const bool light = ziv::lightTheme.load();
    const auto c = orbCentre();
    const float disc = 105.12f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (light ? 0xFFF4F6FA : 0xFF121A26), c.x, c.y - disc,
                                             juce::Colour (light ? 0xFFE0E5EE : 0xFF070A0F), c.x, c.y + disc, false));
    g.fillEllipse (c.x - disc, c.y - disc, 2.0f * disc, 2.0f * disc);
    g.setColour (a.secondary.withAlpha (0.65f));
    g.drawEllipse (c.x - disc, c.y - disc, 2.0f * disc, 2.0f * disc, 2.0f);
}

void OlmaScreen::drawOrbReadout (juce::Graphics& g)
{
    const auto& p = ziv::palette();
    const auto& a = ziv::accents();
    const auto c = orbCentre();
    const float level = juce::jlimit (0.0f, 1.0f, displayedAirDb * 0.125f);

    const float glow = 68.62f;
    g.setGradientFill (juce::ColourGradient (a.primary.withAlpha (level * 0.22f + 0.08f), c.x, c.y,
                                             a.primary.withAlpha (0.0f), c.x + glow, c.y, true));
    g.fillEllipse (c.x - glow, c.y - glow, 2.0f * glow, 2.0f * glow);
    g.setColour (a.primary.withAlpha (0.55f));
    g.drawEllipse (c.x - glow, c.y - glow, 2.0f * glow, 2.0f * glow, 1.4f);

    g.setColour (p.text);
    g.setFont (ziv::makeFont (52.0f, 2));
    g.drawText ("+" + juce::String (displayedAirDb, 1), juce::Rectangle<float> (c.x - 110.0f, c.y - 34.0f, 220.0f, 60.0f),
                juce::Justification::centred, true);
    ziv::drawCaption (g, "dB AIR", { c.x - 60.0f, c.y + 28.0f, 120.0f, 14.0f }, p.textSecondary, 10.5f, 3.0f,
                      juce::Justification::centred);
}
