/*
 * Animates and draws the air-gain meter. push() is the clock: it eases the shown gain, advances
 * the phase and invalidates the regions whose look changed; paint() then draws from
 * displayedAirDb, phase, caption and centre. Both sides share the geometry helpers, so what is
 * invalidated and what is drawn stay in step, and a changed size must reach both. placeAround()
 * has to run before painting, since the shapes are measured from the centre it sets. The layers go
 * down as plate, particles, arc, then readout.
 */
#include "OlmaOrb.h"

#include "ui/kit/DrawWithin.h"
#include "ui/design/Palette.h"
#include "ui/design/SharedGfx.h"
#include "ui/design/TrackedText.h"

#include <charconv>
#include <cstdio>

namespace
{
constexpr float twoPi = 6.2831855f;

// Easing of the shown air gain per tick: fast rise, slower fall.
constexpr float riseRate = 0.5f, fallRate = 0.15f;
// One period of the phase, 2 pi, takes about 524 ticks.
constexpr float phasePerTick = 0.012f;
constexpr float fullScaleDb = 12.0f;   // the arc's end
constexpr float glowFullAtDb = 8.0f;   // the glow and the particles are brightest from here up

constexpr float ringRadius = 146.0f, ringWidth = 1.2f;
// Follows from the ranges in the constructor and the wobble in particleBounds(): (1.37 + 0.03) *
// 146 + 1.3 is 205.7, and a pixel of antialiasing makes 206.7. Larger particles or a wider orbit
// need a larger reach, or the component's bounds cut them off.
constexpr float particleReach = 207.0f;  // the farthest a particle's edge gets from the centre
constexpr float discRadius = 105.12f, discEdgeWidth = 2.0f;
// 153 degrees to the left and a sweep of 306, so the arc ends 153 degrees to the right and leaves
// a gap of 54 degrees centred at the bottom.
constexpr float arcStart = 2.670354f, arcSweep = 5.340708f;  // radians left of the top, and the whole arc
constexpr float segmentInner = 116.8f, segmentOuter = 137.24f;
constexpr float litSegmentWidth = 3.0f, litGlowWidth = 7.0f;
constexpr float numberGlowRadius = 68.62f, numberRingWidth = 1.4f;
constexpr float antialiasing = 1.0f;
} // namespace

OlmaOrb::OlmaOrb()
{
    // The same pattern in every editor, every run.
    juce::Random random (7);
    particles.reserve ((size_t) particleCount);
    for (int i = 0; i < particleCount; ++i)
    {
        // Each draw advances the generator, so the order of these four, and of the particles, is
        // part of the pattern.
        const float u1 = random.nextFloat(), u2 = random.nextFloat(), u3 = random.nextFloat(), u4 = random.nextFloat();
        // The radius is a multiple of ringRadius, from 1.02 to 1.37; the size is a diameter of 0.8
        // to 2.6 pixels.
        particles.push_back ({ u1 * twoPi, 1.02f + 0.35f * u2, 0.8f + 1.8f * u3, 0.2f + 0.8f * u4 });
    }
    setInterceptsMouseClicks (false, false);
}

void OlmaOrb::placeAround (juce::Point<float> parentCentre)
{
    // Component bounds are whole pixels, so the box is rounded outwards and the fraction is kept
    // in `centre`. A parent centre at x = 400.5 gives a box from 193 to 608 and a local centre of
    // 207.5, so the drawing is not shifted by the rounding.
    const auto bounds = juce::Rectangle<float> (2.0f * particleReach, 2.0f * particleReach).withCentre (parentCentre).getSmallestIntegerContainer();
    setBounds (bounds);
    centre = parentCentre - bounds.getPosition().toFloat();
}

void OlmaOrb::push (float target)
{
    // Kept before both advance: the old state tells which pixels have to be cleared, the new one
    // which have to be drawn.
    const float previousAir = displayedAirDb, previousPhase = phase;
    // From 0 towards 6 dB the shown gain goes 3.0, 4.5, 5.25; from 6 towards 0 it goes 5.1, then
    // about 4.3.
    displayedAirDb += (target - displayedAirDb) * (target > displayedAirDb ? riseRate : fallRate);
    phase += phasePerTick;

    // All the particles move and fade every tick: each from where it was to where it is, gathered
    // by where it is round the ring. A piece costs the window's system a request of its own, and
    // many small ones cost more than a little more area: a few sectors cost the least.
    std::array<juce::Rectangle<float>, particleSectors> sectors {};
    for (const auto& particle : particles)
    {
        const auto moved = particleBounds (particle, previousPhase).getUnion (particleBounds (particle, phase)).expanded (antialiasing);
        // The angle is never negative, as start angle, speed and phase are not. Half a turn gives
        // 0.5 * 16, sector 8; the limit keeps a quotient that rounds up to 1 from indexing past
        // the last sector.
        const auto sector = (size_t) juce::jlimit (0, particleSectors - 1, (int) (std::fmod (particleAngle (particle, phase), twoPi) / twoPi
                                                                             * (float) particleSectors));
        sectors[sector] = sectors[sector].isEmpty() ? moved : sectors[sector].getUnion (moved);
    }
    for (const auto& sector : sectors)
        repaint (sector.getSmallestIntegerContainer());

    const auto before = shownReadout (previousAir), now = shownReadout (displayedAirDb);
    // A segment's colour depends on its index alone, so those lit both before and after stay as
    // they are. Going from 20 to 23 lit repaints segments 20, 21 and 22.
    if (before.lit != now.lit)
        repaint (getSegmentsArea (juce::jmin (before.lit, now.lit), juce::jmax (before.lit, now.lit)));
    if (! before.sameNumber (now))
        repaint (getReadoutArea());
}

void OlmaOrb::setCaption (Caption c)
{
    // The screen sets the caption on every tick, so an unchanged one must cost no repaint.
    if (c == caption)
        return;
    caption = c;
    repaint (getReadoutArea());
}

// Reduces a gain to what can be told apart on screen, for push() to compare. The text array starts
// zero-filled and is compared whole, so equal numbers give equal arrays. One character is held
// back from the conversion for the closing zero.
OlmaOrb::ShownReadout OlmaOrb::shownReadout (float airDb)
{
    ShownReadout shown;
    shown.lit = litSegments (airDb);
    // The same strength as in paint(), 0.08 at 0 dB up to 0.30 from 8 dB, in steps of 1/255: 4 dB
    // gives 0.19, step 48. If the two formulas part, the glow changes without a repaint or
    // repaints without a change.
    shown.glow = juce::roundToInt ((juce::jlimit (0.0f, 1.0f, airDb / glowFullAtDb) * 0.22f + 0.08f) * 255.0f);
    // With a point in every locale (a host's decimal-comma language must not turn "+6.0" into "+6,0").
    char* end = std::to_chars (shown.text.data(), shown.text.data() + shown.text.size() - 1, (double) airDb, std::chars_format::fixed, 1).ptr;
    *end = 0;
    return shown;
}

// Segment i lights once the fill reaches i / 63. At 6 dB the fill is 0.5 and segments 0 to 31
// light, 32 in all; 12 dB and above light all 64. Segment 0 has its threshold at zero, so the
// extra 0.003 (0.036 dB) keeps the arc dark at rest.
int OlmaOrb::litSegments (float airDb)
{
    const float fill = juce::jlimit (0.0f, 1.0f, airDb / fullScaleDb);
    int lit = 0;
    for (int i = 0; i < arcSegments; ++i)
        if (fill >= (float) i / (float) (arcSegments - 1) && fill > 0.003f)
            lit = i + 1;
    return lit;
}

// A quarter of the particle's speed per unit of phase: at most 0.003 radians a tick. Not wrapped,
// so it grows past a full turn and callers that need a position on the ring reduce it themselves.
float OlmaOrb::particleAngle (const Particle& particle, float atPhase)
{
    return particle.speed * atPhase * 0.25f + particle.angle;
}

juce::Rectangle<float> OlmaOrb::particleBounds (const Particle& particle, float atPhase) const
{
    const float beta = particleAngle (particle, atPhase);
    // The orbit breathes by 3 % of the ring's radius either way, offset by the start angle so that
    // the particles do not pulse together.
    const float r = (std::sin (2.0f * atPhase + 3.0f * particle.angle) * 0.03f + particle.radius) * ringRadius;
    return { centre.x + std::sin (beta) * r - particle.size / 2.0f, centre.y - std::cos (beta) * r - particle.size / 2.0f,
             particle.size, particle.size };
}

juce::Line<float> OlmaOrb::segmentLine (int i) const
{
    // Segment 0 stands at -arcStart and the last at +arcStart; dividing by arcSegments - 1 puts a
    // segment on both ends.
    const float theta = (float) i / (float) (arcSegments - 1) * arcSweep - arcStart;
    return { centre.x + std::sin (theta) * segmentInner, centre.y - std::cos (theta) * segmentInner,
             centre.x + std::sin (theta) * segmentOuter, centre.y - std::cos (theta) * segmentOuter };
}

juce::Rectangle<float> OlmaOrb::around (float radius) const
{
    return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
}

juce::Rectangle<float> OlmaOrb::numberBox() const
{
    return { centre.x - 110.0f, centre.y - 34.0f, 220.0f, 60.0f };
}

juce::Rectangle<float> OlmaOrb::captionBox() const
{
    return { centre.x - 90.0f, centre.y + 28.0f, 180.0f, 14.0f };
}

juce::Rectangle<int> OlmaOrb::getReadoutArea() const
{
    // The number's and the caption's boxes are wider than the glow's circle, at 110 and 90 pixels
    // from the centre against about 69, so the union is needed to clear old text entirely.
    return around (numberGlowRadius + numberRingWidth / 2.0f)
        .getUnion (numberBox())
        .getUnion (captionBox())
        .expanded (antialiasing)
        .getSmallestIntegerContainer();
}

juce::Rectangle<int> OlmaOrb::getSegmentsArea (int from, int to) const
{
    juce::Rectangle<float> area;
    // The range is clamped to the arc, and an empty one gives an empty rectangle.
    for (int i = juce::jmax (0, from); i < juce::jmin (to, arcSegments); ++i)
    {
        const auto segment = segmentLine (i);
        const auto box = juce::Rectangle<float> (segment.getStart(), segment.getEnd()).expanded (litGlowWidth / 2.0f + antialiasing);
        area = area.isEmpty() ? box : area.getUnion (box);
    }
    return area.getSmallestIntegerContainer();
}

void OlmaOrb::paint (juce::Graphics& g)
{
    // Square round the ring: nothing but the screen lies under it.
    const auto plateArea = around (ringRadius + ringWidth / 2.0f + antialiasing).getSmallestIntegerContainer();
    // First, because the plate is opaque and would cover whatever was drawn before it.
    plate.paint (g, *this, ziv::PictureKey::look(), [this, plateArea] (ziv::Canvas& c) { drawPlate (c.g, plateArea); }, plateArea);
    drawParticles (g);
    drawArc (g);
    // Confined to the very area that push() and setCaption() invalidate for the readout.
    ziv::drawWithin (g, getReadoutArea(), [&]
    {
        // The glow at full strength, shown at the strength the gain gives it.
        const float glow = juce::jlimit (0.0f, 1.0f, displayedAirDb / glowFullAtDb) * 0.22f + 0.08f;
        // In the accent alone: the same in both themes.
        numberGlow.paint (g, *this, ziv::PictureKey().add (ziv::accents().primary), [this] (ziv::Canvas& c) { drawNumberGlow (c.g); },
                          around (numberGlowRadius + antialiasing).getSmallestIntegerContainer(), glow);
        drawReadout (g);
    });
}

void OlmaOrb::drawPlate (juce::Graphics& g, juce::Rectangle<int> area)
{
    // Has to come first: the picture is declared opaque, and the disc and the translucent ring
    // leave much of the square uncovered.
    ziv::paintBehind (g, *this, area);

    const auto& a = ziv::accents();
    const bool light = ziv::lightTheme.load();
    g.setGradientFill (juce::ColourGradient (juce::Colour (light ? 0xFFF4F6FA : 0xFF121A26), centre.x, centre.y - discRadius,
                                             juce::Colour (light ? 0xFFE0E5EE : 0xFF070A0F), centre.x, centre.y + discRadius, false));
    g.fillEllipse (around (discRadius));
    g.setColour (a.secondary.withAlpha (0.65f));
    g.drawEllipse (around (discRadius), discEdgeWidth);

    drawRing (g);
}

// Whether a rectangle meets the ring's band, 144.4 to 147.6 pixels from the centre with
// antialiasing. It does when its farthest corner is not inside the band's inner edge and its
// nearest point is not beyond the outer one. A box lying 150 to 153 pixels to the right of the
// centre has its nearest point at 150, so it misses.
bool OlmaOrb::crossesRing (juce::Rectangle<float> r) const
{
    // Clamping the centre into the rectangle yields its nearest point, or the centre itself if the
    // rectangle contains it.
    const auto nearest = juce::Point<float> (juce::jlimit (r.getX(), r.getRight(), centre.x), juce::jlimit (r.getY(), r.getBottom(), centre.y));
    const float farX = juce::jmax (std::abs (r.getX() - centre.x), std::abs (r.getRight() - centre.x)),
                farY = juce::jmax (std::abs (r.getY() - centre.y), std::abs (r.getBottom() - centre.y));
    const float reach = ringWidth / 2.0f + antialiasing;
    return std::hypot (farX, farY) >= ringRadius - reach && nearest.getDistanceFrom (centre) <= ringRadius + reach;
}

void OlmaOrb::drawParticles (juce::Graphics& g)
{
    const auto& a = ziv::accents();
    const bool light = ziv::lightTheme.load();
    const float level = juce::jlimit (0.0f, 1.0f, displayedAirDb / glowFullAtDb);
    const auto touched = [&] (const Particle& particle)
    { return particleBounds (particle, phase).expanded (antialiasing).getSmallestIntegerContainer(); };

    // The ring lies over the particles, but the plate holds it under them: where a particle crosses
    // it, the screen behind comes back first, and the ring is drawn again over the particles.
    for (const auto& particle : particles)
        if (crossesRing (touched (particle).toFloat()))
            ziv::drawWithin (g, touched (particle), [&] { ziv::paintBehind (g, *this, touched (particle)); });

    // A pass of its own, after all the backgrounds are back: restoring and drawing particle by
    // particle would let one particle's background wipe out a neighbour already drawn.
    for (const auto& particle : particles)
    {
        ziv::drawWithin (g, touched (particle), [&]
        {
            // Each particle twinkles between nothing and a peak that rises with the gain, from
            // 0.25 at 0 dB to 0.75 at 8 dB and above, dimmed to 0.7 of that in the light theme.
            const float alpha = (std::sin (3.0f * phase + 5.0f * particle.angle) * 0.5f + 0.5f) * (level * 0.5f + 0.25f)
                              * (light ? 0.7f : 1.0f);
            g.setColour ((particle.speed > 0.6f ? a.secondary : a.primary).withAlpha (alpha));
            g.fillEllipse (particleBounds (particle, phase));
        });
    }

    for (const auto& particle : particles)
        if (crossesRing (touched (particle).toFloat()))
            ziv::drawWithin (g, touched (particle), [&] { drawRing (g); });
}

// Used by the plate and by the redraw over the particles, so the mended pieces match the kept
// ring. The stroke is translucent: laid over itself it would show stronger, which is why
// drawParticles() restores the background first.
void OlmaOrb::drawRing (juce::Graphics& g)
{
    g.setColour (ziv::accents().primary.withAlpha (0.18f));
    g.drawEllipse (around (ringRadius), ringWidth);
}

void OlmaOrb::drawArc (juce::Graphics& g)
{
    // Each segment that is to be repainted: a lit one with its glow, in its colour along the arc.
    const auto& a = ziv::accents();
    const auto unlit = ziv::palette().tickOff;
    for (int i = 0, lit = litSegments (displayedAirDb); i < arcSegments; ++i)
    {
        ziv::drawWithin (g, getSegmentsArea (i, i + 1), [&]
        {
            const auto segment = segmentLine (i);
            if (i >= lit)
            {
                g.setColour (unlit);
                g.drawLine (segment, litSegmentWidth);
                return;
            }
            // Runs from the primary accent at segment 0 to the secondary at the last, whatever the
            // number lit.
            const auto colour = a.primary.interpolatedWith (a.secondary, (float) i / (float) (arcSegments - 1));
            g.setColour (colour.withAlpha (0.25f));
            g.drawLine (segment, litGlowWidth);
            g.setColour (colour);
            g.drawLine (segment, litSegmentWidth);
        });
    }
}

// Drawn at full strength and centred on the number; paint() passes the gain's strength when it
// shows the picture, so the gain is not part of the picture's key.
void OlmaOrb::drawNumberGlow (juce::Graphics& g)
{
    const auto colour = ziv::accents().primary;
    g.setGradientFill (juce::ColourGradient (colour, centre.x, centre.y, colour.withAlpha (0.0f), centre.x + numberGlowRadius, centre.y, true));
    g.fillEllipse (around (numberGlowRadius));
}

void OlmaOrb::drawReadout (juce::Graphics& g)
{
    const auto& p = ziv::palette();
    g.setColour (ziv::accents().primary.withAlpha (0.55f));
    g.drawEllipse (around (numberGlowRadius), numberRingWidth);

    g.setColour (p.text);
    g.setFont (ziv::makeFont (52.0f, 2));
    g.drawText ("+" + juce::String (shownReadout (displayedAirDb).text.data()), numberBox(), juce::Justification::centred, true);
    if (caption == Caption::listen)
        ziv::drawCaption (g, "LISTEN: ADDED ONLY", captionBox(), ziv::accents().warning, 10.5f, 2.0f, juce::Justification::centred);
    else if (caption == Caption::bypass)
        ziv::drawCaption (g, "BYPASS: INPUT", captionBox(), p.textSecondary, 10.5f, 2.0f, juce::Justification::centred);
    else
        ziv::drawCaption (g, "dB AIR", captionBox(), p.textSecondary, 10.5f, 3.0f, juce::Justification::centred);
}
