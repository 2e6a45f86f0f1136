#include "OlmaScreen.h"

#include "FilterDesign.h"
#include "Parameters.h"
#include "processor/OlmaProcessor.h"
#include "ui/kit/Palette.h"
#include "ui/kit/SharedGfx.h"
#include "ui/kit/TrackedText.h"

#include <complex>
#include <cstdio>
#include <cstring>

namespace
{
constexpr double pi = 3.141592653589793;
constexpr float twoPi = 6.2831855f;

// Easing of the displayed air gain per tick: fast rise, slower fall.
constexpr float riseRate = 0.5f, fallRate = 0.15f;
constexpr float phasePerTick = 0.012f;

constexpr float orbRadius = 146.0f;
constexpr float particleReach = 207.0f;  // the farthest a particle's edge gets from the orb's centre
constexpr float litArcInner = 111.0f, litArcOuter = 142.0f;  // the lit segments with their glow, short of the particles
const juce::Rectangle<float> airCurveArea { 26.0f, 110.0f, 300.0f, 150.0f };
constexpr float arcStart = 2.670354f, arcSweep = 5.340708f;  // radians left of the top, and the whole arc
constexpr float segmentInner = 116.8f, segmentOuter = 137.24f;
constexpr float litSegmentWidth = 3.0f, litGlowWidth = 7.0f;
constexpr float numberGlowRadius = 68.62f;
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

// Draws with the clip cut down to `area`, when any of it is to be painted. A path's fill works over
// the whole of the clip's bounds, and a tick's clip is many small pieces spread over the screen.
template <typename Draw>
void drawWithin (juce::Graphics& g, juce::Rectangle<int> area, Draw&& draw)
{
    if (! g.clipRegionIntersects (area))
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    draw();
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
        particles.push_back ({ u1 * twoPi, 1.02f + 0.35f * u2, 0.8f + 1.8f * u3, 0.2f + 0.8f * u4 });
    }
    setInterceptsMouseClicks (false, false);
    // It paints its parent's backdrop into its kept layer: nothing behind it needs repainting.
    setOpaque (true);
}

OlmaScreen::~OlmaScreen() = default;

void OlmaScreen::tick()
{
    const float previousAir = displayedAirDb, previousHiss = hissLimitDb, previousPhase = phase;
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

    // Only what moved: the particles from where they were to where they are (all of them fade
    // every tick), gathered by where they are round the orb, the arc's segments that changed, the
    // number when what it shows changed, and the trace while it still moves. A piece costs the
    // window's system a request of its own, and many small ones cost more than a little more
    // area: a few sectors round the ring cost the least.
    std::array<juce::Rectangle<float>, particleSectors> sectors {};
    for (const auto& particle : particles)
    {
        const auto moved = particleBounds (particle, previousPhase).getUnion (particleBounds (particle, phase))
                               .expanded (1.0f);  // the edge's antialiasing
        const auto sector = (size_t) juce::jlimit (0, particleSectors - 1, (int) (std::fmod (particleAngle (particle, phase), twoPi) / twoPi
                                                                             * (float) particleSectors));
        sectors[sector] = sectors[sector].isEmpty() ? moved : sectors[sector].getUnion (moved);
    }
    for (const auto& sector : sectors)
        askToRepaint (sector.getSmallestIntegerContainer());
    const auto before = shownReadout (previousAir), now = shownReadout (displayedAirDb);
    if (before.lit != now.lit)
        askToRepaint (getSegmentsArea (juce::jmin (before.lit, now.lit), juce::jmax (before.lit, now.lit)));
    if (! before.sameNumber (now))
        askToRepaint (getNumberArea());
    if (steadyTicks < historyLength || hissLimitDb != previousHiss)
        askToRepaint (getGuardArea());
}

void OlmaScreen::askToRepaint (juce::Rectangle<int> area)
{
    area = area.getIntersection (getLocalBounds());  // the particles' ring reaches beyond the screen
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

OlmaScreen::ShownReadout OlmaScreen::shownReadout (float airDb)
{
    ShownReadout shown;
    shown.lit = litSegments (airDb);
    shown.glow = juce::roundToInt ((juce::jlimit (0.0f, 1.0f, airDb * 0.125f) * 0.22f + 0.08f) * 255.0f);
    std::snprintf (shown.text.data(), shown.text.size(), "%.1f", (double) airDb);
    return shown;
}

float OlmaScreen::particleAngle (const Particle& particle, float atPhase)
{
    return particle.speed * atPhase * 0.25f + particle.angle;
}

juce::Rectangle<float> OlmaScreen::particleBounds (const Particle& particle, float atPhase) const
{
    const auto c = orbCentre();
    const float beta = particleAngle (particle, atPhase);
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

juce::Rectangle<int> OlmaScreen::getNumberArea() const
{
    // The inner glow (68.62 pixels and its ring's half width), the number's and the caption's
    // boxes: well inside the particles' ring, which starts 143 pixels out.
    const auto c = orbCentre();
    return juce::Rectangle<float> (c.x - 111.0f, c.y - 71.0f, 222.0f, 142.0f).getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

juce::Rectangle<int> OlmaScreen::getSegmentsArea (int from, int to) const
{
    juce::Rectangle<int> area;
    for (int i = juce::jmax (0, from); i < juce::jmin (to, arcSegments); ++i)
        area = area.isEmpty() ? segmentAreas[(size_t) i] : area.getUnion (segmentAreas[(size_t) i]);
    return area;
}

void OlmaScreen::resized()
{
    for (int i = 0; i < arcSegments; ++i)
    {
        const auto segment = segmentLine (i);
        segmentAreas[(size_t) i] = juce::Rectangle<float> (segment.getStart(), segment.getEnd())
                                       .expanded (litGlowWidth / 2.0f + 1.0f)
                                       .getSmallestIntegerContainer()
                                       .getIntersection (getLocalBounds());
    }
}

juce::Line<float> OlmaScreen::segmentLine (int i) const
{
    const auto c = orbCentre();
    const float theta = (float) i / (float) (arcSegments - 1) * arcSweep - arcStart;
    return { c.x + std::sin (theta) * segmentInner, c.y - std::cos (theta) * segmentInner,
             c.x + std::sin (theta) * segmentOuter, c.y - std::cos (theta) * segmentOuter };
}

juce::Rectangle<int> OlmaScreen::getGuardArea() const
{
    // What moves in the guard panel: the trace (levels drawn between y 144 and 230, stroked 4
    // pixels wide with round ends), the hiss limit's line, and its label up to 17 pixels above
    // it, with a pixel for the antialiasing.
    return juce::Rectangle<int> (getWidth() - 326 + 9, 126, 282, 108).getIntersection (getLocalBounds());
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
    // The ring and the number's glow are drawn in the accent alone, the same in both themes.
    const bool accentPicturesStale = ring.image.isNull() || key.placement != staticKey.placement || key.primary != staticKey.primary;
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

    // The fully lit arc over what lies under the readout (its storage reused while the size
    // stays), then the unlit scale into the layer.
    const auto deviceArea = [&] (juce::Rectangle<int> area)
    { return area.toFloat().transformedBy (toLayer).getSmallestIntegerContainer().getIntersection (layer.getBounds()); };
    const auto readout = deviceArea (getReadoutArea());
    litArc.area = getReadoutArea();
    litArc.origin = readout.getPosition();
    if (litArc.image.getBounds() != readout.withZeroOrigin() || litArc.image.getFormat() != layer.getFormat())
        litArc.image = juce::Image (layer.getFormat(), juce::jmax (1, readout.getWidth()), juce::jmax (1, readout.getHeight()), false);
    if (! readout.isEmpty())
    {
        const juce::Image::BitmapData from (layer, readout.getX(), readout.getY(), readout.getWidth(), readout.getHeight(),
                                            juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (litArc.image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < readout.getHeight(); ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (readout.getWidth() * from.pixelStride));
    }
    {
        juce::Graphics g (litArc.image);
        g.addTransform (toLayer.translated ((float) -litArc.origin.x, (float) -litArc.origin.y));
        drawArc (g, arcSegments, false);
    }
    {
        juce::Graphics g (layer);
        g.addTransform (toLayer);
        drawArc (g, 0, true);
    }
    if (! accentPicturesStale)
        return;

    // Drawn alone at the device's pixels into a clear picture of `box` (with a pixel's margin).
    const auto keep = [&] (KeptPicture& picture, juce::Rectangle<float> box, auto&& draw)
    {
        const auto area = deviceArea (box.expanded (2.0f).getSmallestIntegerContainer());
        picture.area = box.expanded (1.0f).getSmallestIntegerContainer();
        picture.origin = area.getPosition();
        picture.image = juce::Image (juce::Image::ARGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
        juce::Graphics g (picture.image);
        g.addTransform (toLayer.translated ((float) -picture.origin.x, (float) -picture.origin.y));
        draw (g);
    };
    const auto c = orbCentre();
    const auto around = [&] (float radius) { return juce::Rectangle<float> (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius); };

    // The glow behind the number at full strength: a tick copies it at the strength it shows,
    // where filling the gradient anew through the editor's scale costs far more.
    keep (numberGlow, around (numberGlowRadius), [&] (juce::Graphics& g) { drawNumberGlow (g, ziv::accents().primary); });
    // The ring alone, to lie over the particles.
    keep (ring, around (orbRadius), [&] (juce::Graphics& g) { drawOrbRing (g); });
}

void OlmaScreen::paint (juce::Graphics& g)
{
    for (size_t i = 0; i < particles.size(); ++i)
        particleRects[i] = particleBounds (particles[i], phase);

    if (! cachingEnabled)
    {
        drawBackground (g, nullptr);
        drawAirCurve (g, airCurveArea);
        drawGuardPanel (g);
        drawGuardTrace (g);
        drawGuardStatus (g);
        drawOrbBelowDisc (g, getLocalBounds());
        drawOrbDisc (g);
        drawOrbReadout (g);
        return;
    }

    const auto key = keyFor (g);
    if (staticLayer.isNull() || key != staticKey)
        buildStaticLayer (key);

    // A tick's clip is many small pieces spread over the screen, and the framework's fills work
    // over the clip's whole bounds: then each piece is composed on its own, from the kept layer
    // up (pieces that overlap are simply composed again).
    const int margin = (int) std::ceil (1.0f / staticKey.placement.scale);  // a device pixel at least
    if (clipLiesWithinLastTick (g, margin))
    {
        for (size_t i = 0; i < lastTickPieceCount; ++i)
        {
            const auto piece = lastTickPieces[i].expanded (margin);
            drawWithin (g, piece, [&] { compose (g, piece); });
        }
        return;
    }
    compose (g, getLocalBounds());
}

bool OlmaScreen::clipLiesWithinLastTick (juce::Graphics& g, int margin) const
{
    if (lastTickPieceCount == 0 || staticLayer.image.hasAlphaChannel())
        return false;
    juce::Graphics::ScopedSaveState saved (g);
    for (size_t i = 0; i < lastTickPieceCount; ++i)
        g.excludeClipRegion (lastTickPieces[i].expanded (margin));
    return g.isClipEmpty();
}

void OlmaScreen::compose (juce::Graphics& g, juce::Rectangle<int> area)
{
    staticLayer.drawPart (g, staticLayer.image, {}, area);
    drawWithin (g, getGuardArea(), [&] { drawGuardTrace (g); });
    if (area.intersects (getOrbArea()))
        drawOrbBelowDisc (g, area);
    drawWithin (g, getNumberArea(), [&] { drawOrbReadout (g); });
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

void OlmaScreen::drawOrbBelowDisc (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto& a = ziv::accents();
    const bool light = ziv::lightTheme.load();
    const auto c = orbCentre();
    const float level = juce::jlimit (0.0f, 1.0f, displayedAirDb * 0.125f);

    for (size_t i = 0; i < particles.size(); ++i)
    {
        const auto& particle = particles[i];
        const auto bounds = particleRects[i];
        const auto touched = bounds.expanded (1.0f).getSmallestIntegerContainer();  // with the edge's antialiasing
        if (! touched.intersects (area))
            continue;
        drawWithin (g, touched, [&]
        {
            const float alpha = (std::sin (3.0f * phase + 5.0f * particle.angle) * 0.5f + 0.5f) * (level * 0.5f + 0.25f)
                              * (light ? 0.7f : 1.0f);
            g.setColour ((particle.speed > 0.6f ? a.secondary : a.primary).withAlpha (alpha));
            g.fillEllipse (bounds);
        });
    }

    if (! cachingEnabled)
    {
        drawOrbRing (g);
        drawArc (g, litSegments (displayedAirDb), true);
        return;
    }

    // The ring as kept, copied: stroking it anew under a tick's many small pieces costs far more.
    // Only where the area reaches its band: the number's and the arc's pieces lie within it.
    const auto nearest = juce::Point<float> (juce::jlimit ((float) area.getX(), (float) area.getRight(), c.x),
                                             juce::jlimit ((float) area.getY(), (float) area.getBottom(), c.y));
    const float farX = juce::jmax (std::abs ((float) area.getX() - c.x), std::abs ((float) area.getRight() - c.x)),
                farY = juce::jmax (std::abs ((float) area.getY() - c.y), std::abs ((float) area.getBottom() - c.y));
    constexpr float ringReach = 2.0f;  // the stroke's half width, its antialiasing and a margin
    if (std::hypot (farX, farY) >= orbRadius - ringReach && nearest.getDistanceFrom (c) <= orbRadius + ringReach)
        drawKeptPicture (g, ring, area);

    // The arc as kept: the unlit scale lies in the kept layer; each lit segment that is to be
    // repainted is copied from the fully lit picture inside its own wedge (segments never touch).
    const float step = arcSweep / (float) (arcSegments - 1);
    for (int i = 0, lit = litSegments (displayedAirDb); i < lit; ++i)
    {
        if (! segmentAreas[(size_t) i].intersects (area))
            continue;
        drawWithin (g, segmentAreas[(size_t) i], [&]
        {
            wedge.clear();
            wedge.addPieSegment (c.x - litArcOuter, c.y - litArcOuter, 2.0f * litArcOuter, 2.0f * litArcOuter,
                                 -arcStart + ((float) i - 0.5f) * step, -arcStart + ((float) i + 0.5f) * step, litArcInner / litArcOuter);
            g.reduceClipRegion (wedge);
            drawKeptPicture (g, litArc, area);
        });
    }
}

void OlmaScreen::drawOrbRing (juce::Graphics& g)
{
    const auto c = orbCentre();
    g.setColour (ziv::accents().primary.withAlpha (0.18f));
    g.drawEllipse (c.x - orbRadius, c.y - orbRadius, 2.0f * orbRadius, 2.0f * orbRadius, 1.2f);
}

void OlmaScreen::drawKeptPicture (juce::Graphics& g, const KeptPicture& picture, juce::Rectangle<int> area, float opacity) const
{
    staticLayer.drawPart (g, picture.image, picture.origin, picture.area.getIntersection (area), opacity);
}

void OlmaScreen::drawNumberGlow (juce::Graphics& g, juce::Colour colour)
{
    const auto c = orbCentre();
    g.setGradientFill (juce::ColourGradient (colour, c.x, c.y, colour.withAlpha (0.0f), c.x + numberGlowRadius, c.y, true));
    g.fillEllipse (c.x - numberGlowRadius, c.y - numberGlowRadius, 2.0f * numberGlowRadius, 2.0f * numberGlowRadius);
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
    // The unlit segments share one colour: one fill for all of them.
    unlitSegments.clear();
    for (int i = 0; i < arcSegments; ++i)
    {
        const float t = (float) i / (float) (arcSegments - 1);
        const auto segment = segmentLine (i);
        if (i < lit)
        {
            const auto colour = a.primary.interpolatedWith (a.secondary, t);
            g.setColour (colour.withAlpha (0.25f));
            g.drawLine (segment, litGlowWidth);
            g.setColour (colour);
            g.drawLine (segment, litSegmentWidth);
        }
        else if (drawUnlit)
        {
            unlitSegments.addLineSegment (segment, litSegmentWidth);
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

    const auto glowColour = a.primary.withAlpha (level * 0.22f + 0.08f);
    if (cachingEnabled && numberGlow.image.isValid())
        drawKeptPicture (g, numberGlow, getNumberArea(), glowColour.getFloatAlpha());
    else
        drawNumberGlow (g, glowColour);
    g.setColour (a.primary.withAlpha (0.55f));
    g.drawEllipse (c.x - numberGlowRadius, c.y - numberGlowRadius, 2.0f * numberGlowRadius, 2.0f * numberGlowRadius, 1.4f);

    g.setColour (p.text);
    g.setFont (ziv::makeFont (52.0f, 2));
    g.drawText ("+" + juce::String (shownReadout (displayedAirDb).text.data()), juce::Rectangle<float> (c.x - 110.0f, c.y - 34.0f, 220.0f, 60.0f),
                juce::Justification::centred, true);
    ziv::drawCaption (g, "dB AIR", { c.x - 60.0f, c.y + 28.0f, 120.0f, 14.0f }, p.textSecondary, 10.5f, 3.0f,
                      juce::Justification::centred);
}
