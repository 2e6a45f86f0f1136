/*
 * Paints the framework's buttons, menus, tooltips and rotary sliders in the kit's style, taking
 * colours from the shared palette and accents at each call, so no look is stored here. A rotary
 * slider passes through drawRotarySlider, which gathers its state, to drawKnob, which paints from
 * back to front. Only the knob's body and cap can come from a kept picture; the parts that follow
 * the value are drawn afresh. Tooltips are laid out by one function both when measured and when
 * drawn, so the box fits its text.
 */
#include "LookAndFeel.h"

#include "FocusRing.h"
#include "Knob.h"

#include "ui/design/Palette.h"
#include "ui/design/SharedGfx.h"
#include "ui/design/TrackedText.h"

namespace ziv
{
namespace
{
// Minus half of dialSweep, so the dial is symmetrical about the top. drawKnob relies on this: it
// ends the track at -dialStart and starts a bipolar arc at angle 0.
constexpr float dialStart = -2.3561945f;  // 135° left of the top
constexpr float dialSweep = 4.712389f;    // 270°

float dialAngle (float proportion)
{
    // 0 gives -135°, 0.5 gives 0 (the top) and 1 gives +135°.
    return proportion * dialSweep + dialStart;
}

// The point at `radius` and `angle`, clockwise from 12 o'clock.
juce::Point<float> onDial (juce::Point<float> centre, float radius, float angle)
{
    // Screen y grows downwards, hence the minus before the cosine: angle 0 lands straight above
    // the centre.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

bool isPrimary (const juce::Button& b)
{
    // The property's value counts here, and a missing one reads as false. A button that is toggled
    // on gets the accent look without the property.
    return (bool) b.getProperties()["primary"] || b.getToggleState();
}

bool isDark (const juce::Button& b)
{
    // Only the property's presence counts, whatever its value.
    return b.getProperties().contains ("dark");
}

// A gradient with every colour's alpha scaled and rounded (in double: 255 × 0.3 is 76), at most 255.
juce::ColourGradient scaledAlpha (juce::ColourGradient gradient, double factor)
{
    for (int i = 0; i < gradient.getNumColours(); ++i)
    {
        const auto c = gradient.getColour (i);
        // The cap matters when drawKnob scales a gradient back up, as the cast to uint8 would wrap
        // a value above 255.
        gradient.setColour (i, c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((double) c.getAlpha() * factor))));
    }
    return gradient;
}

juce::Colour withAlphaScaled (juce::Colour c, float factor)
{
    // Scales the alpha the colour already has rather than replacing it, so translucent colours
    // keep their relation to opaque ones.
    return c.withAlpha (juce::jlimit (0.0f, 1.0f, c.getFloatAlpha() * factor));
}
} // namespace

juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    auto* gfx = SharedGfx::getInstance();
    // The font's family name is ignored: bold or not is the whole choice.
    return font.isBold() ? gfx->bold : gfx->regular;
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return makeFont (14.0f, 0);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // A button 36 high gets 11.52; one of 31 or less gets 10, and one of 41 or more gets 13.
    return makeFont (juce::jlimit (10.0f, 13.0f, (float) buttonHeight * 0.32f), 2);
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    // A label 20 high gets 12; the limits hold below about 17 and above about 23.
    return makeFont (juce::jlimit (10.0f, 14.0f, (float) label.getHeight() * 0.6f), 1);
}

juce::Font LookAndFeel::getAlertWindowTitleFont()
{
    return makeFont (16.0f, 2);
}

juce::Font LookAndFeel::getAlertWindowMessageFont()
{
    return makeFont (14.0f, 0);
}

juce::Font LookAndFeel::getAlertWindowFont()
{
    return makeFont (13.0f, 0);
}

namespace
{
juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour colour)
{
    constexpr float maxWidth = 400.0f;
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    // The name and state, then what the control does, smaller and quieter.
    const auto firstLine = text.upToFirstOccurrenceOf ("\n", false, false);
    s.append (firstLine, makeFont (13.0f, 1), colour);
    // The rest begins with the line break itself, which is what puts it on a new line. A text of
    // one line adds nothing here.
    if (firstLine.length() < text.length())
        s.append (text.substring (firstLine.length()), makeFont (12.0f, 0), colour.withMultipliedAlpha (0.78f));
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, maxWidth);
    return layout;
}
} // namespace

// With a tip box 100 wide and the pointer at x = 900 in an area from 0 to 1000, the box starts at
// 788 and ends 12 short of the pointer. In the left half it starts 24 to the right instead. The
// last step moves a box that would still stick out back inside the area.
juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    // Only the size is used, so the colour is arbitrary.
    const auto layout = layoutTooltip (tipText, juce::Colours::black);
    // The padding is 7 at each side and 3 above and below, since drawTooltip centres the text in
    // this box.
    const int w = (int) (layout.getWidth() + 14.0f), h = (int) (layout.getHeight() + 6.0f);
    // Beside the pointer, on the side with room.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin (parentArea);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> area ((float) width, (float) height);
    constexpr float corner = 5.0f;
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (area, corner);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    // Half a pixel in, so that the one pixel line lies wholly inside the window instead of being
    // cut in half at its edge.
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
    layoutTooltip (text, findColour (juce::TooltipWindow::textColourId)).draw (g, area);
}

void showGlowWhole (juce::Button& button)
{
    // Must cover the glow rectangle in drawButtonBackground, which ends 2 pixels outside the
    // button on every side. If that grows, this must grow too, or traces of the glow stay behind
    // on the parent.
    constexpr int glowReach = 3;
    button.setPaintingIsUnclipped (true);
    // The callback is stored in the button itself and must not assume the button still exists when
    // it runs.
    juce::Component::SafePointer<juce::Button> safe (&button);
    // This replaces any onStateChange handler set earlier, and one set later removes the repaint.
    // The parent does the repainting because the margin lies outside the button; a button without
    // a parent needs nothing.
    button.onStateChange = [safe]
    {
        if (safe != nullptr)
            if (auto* parent = safe->getParentComponent())
                parent->repaint (safe->getBounds().expanded (glowReach));
    };
}

bool LookAndFeel::shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&)
{
    return false;
}

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (accents().primary.withAlpha ((juce::uint8) 0x80));
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    const auto& a = accents();
    // The body keeps one pixel free on each side, and a button smaller than 2 pixels gives an
    // empty body instead of a negative size. A button of 120 by 40 has a body of 118 by 38.
    const float w = (float) juce::jmax (0, button.getWidth() - 2), h = (float) juce::jmax (0, button.getHeight() - 2);
    const juce::Rectangle<float> body (1.0f, 1.0f, w, h);

    // Tested before "dark", so a button that is both gets the accent look.
    if (isPrimary (button))
    {
        g.setColour (a.primary.withAlpha (highlighted ? 0.45f : 0.3f));
        // Drawn before the body, which covers its middle: for a body of 118 by 38 the glow is 124
        // by 44, 3 pixels more on each side.
        g.fillRoundedRectangle (-2.0f, -2.0f, juce::jmax (0.0f, w + 6.0f), juce::jmax (0.0f, h + 6.0f), 12.0f);

        auto from = a.primary, to = a.secondary;
        if (down)
        {
            from = from.darker (0.2f);
            to = to.darker (0.2f);
        }
        g.setGradientFill (juce::ColourGradient (from, 1.0f, 1.0f, to, w + 1.0f, h + 1.0f, false));
        g.fillRoundedRectangle (body, 10.0f);
        if (focusRing::showsOn (button))  // on the accent fill, the ring in the button's text colour
        {
            g.setColour (juce::Colour (0xFFFFFFFF));
            g.drawRoundedRectangle (body.reduced (2.5f), 8.0f, 1.5f);
        }
        return;
    }

    // The dark look uses fixed colours and so stays the same when the theme changes; the
    // background colour passed in by the framework is not used.
    auto fill = isDark (button) ? juce::Colour (0xFF0B1018) : palette().controlFill;
    if (highlighted)
        fill = fill.interpolatedWith (a.primary, 0.08f);
    g.setColour (fill);
    g.fillRoundedRectangle (body, 10.0f);

    g.setColour (highlighted ? a.primary.withAlpha ((juce::uint8) 0x99)
                             : (isDark (button) ? juce::Colour (0xFF2C3444) : palette().line));
    g.drawRoundedRectangle (body, 10.0f, 1.0f);
    if (focusRing::showsOn (button))
        focusRing::draw (g, body, 10.0f);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // These tests must match the ones that choose the fill in drawButtonBackground, or white text
    // could land on a light fill.
    g.setColour (isPrimary (button) || isDark (button) ? juce::Colour (0xFFFFFFFF) : palette().text);
    drawTrackedText (g, button.getButtonText(), button.getLocalBounds().toFloat(),
                     getTextButtonFont (button, button.getHeight()), 2.2f, juce::Justification::centred);
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion,
                                    float, float, juce::Slider& slider)
{
    // Only the kit's own dial has a place to keep its body. Other rotary sliders pass null and
    // have the body drawn on each paint. The slider's own start and end angles are ignored in
    // favour of dialStart and dialSweep.
    auto* dial = dynamic_cast<Knob::Dial*> (&slider);
    drawKnob (g, { (float) x, (float) y, (float) width, (float) height }, proportion, slider.getProperties().contains ("bipolar"),
              slider.isMouseOverOrDragging (true), slider.isEnabled(), dial != nullptr ? &dial->body : nullptr, &slider);
}

namespace
{
// The knob's body and cap: the shadow, the face, its ring and the cap with its highlight.
void drawKnobBody (juce::Graphics& g, juce::Point<float> centre, float R, float D, bool highlighted, float a)
{
    const auto& acc = accents();
    const bool light = lightTheme.load();
    const float cx = centre.x, cy = centre.y;

    // Nothing in this function may depend on the knob's value, because its result can be kept
    // while the value moves.
    const float b = 0.64f * R;
    const juce::Rectangle<float> body (cx - b, cy - b, 2.0f * b, 2.0f * b);
    {
        const float drop = 0.03f * D;
        const auto shadowColour = juce::Colours::black.withAlpha (light ? 0.2f : 0.7f);
        // The radial fade reaches zero at 1.25 b, exactly the radius of the enlarged ellipse
        // below, so the shadow ends without a visible edge.
        g.setGradientFill (juce::ColourGradient (shadowColour, cx, cy + drop, juce::Colours::black.withAlpha (0.0f),
                                                 cx + 1.25f * b, cy + drop, true));
        g.fillEllipse (body.expanded (0.25f * b).translated (0.0f, drop));

        // The lit spot sits up and to the left of the centre. The gradient's radius is about 2.55
        // b while the farthest edge of the face is about 1.47 b away, so the face runs only a
        // little past the middle colour added below.
        const float fx = body.getX() + 0.38f * 2.0f * b, fy = body.getY() + 0.3f * 2.0f * b;
        juce::ColourGradient face (withAlphaScaled (juce::Colour (light ? 0xFFFFFFFF : 0xFF3A4558), a), fx, fy,
                                   withAlphaScaled (juce::Colour (light ? 0xFFCFD5E2 : 0xFF05070B), a),
                                   fx + 1.8f * b, fy + 1.8f * b, true);
        face.addColour (0.5, withAlphaScaled (juce::Colour (light ? 0xFFF1F3F8 : 0xFF1A2130), a));
        g.setGradientFill (face);
        g.fillEllipse (body);

        g.setColour (acc.primary.withAlpha (juce::jmin (1.0f, (highlighted ? 1.6f : 1.0f) * (light ? 0.35f : 0.45f) * a)));
        g.drawEllipse (body, 1.5f);
    }

    const float k = 0.52f * R;
    const juce::Rectangle<float> cap (cx - k, cy - k, 2.0f * k, 2.0f * k);
    g.setGradientFill (juce::ColourGradient (withAlphaScaled (juce::Colour (light ? 0xFFFFFFFF : 0xFF262F42), a), cx, cy - k,
                                             withAlphaScaled (juce::Colour (light ? 0xFFE6EAF2 : 0xFF090C13), a), cx, cy + k, false));
    g.fillEllipse (cap);
    // The cast selects the 0 to 255 form of withAlpha; the other form takes a fraction from 0 to
    // 1.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (light ? 230 : 18)));
    g.drawEllipse (cap, 1.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (light ? 230 : 15)));
    // Spans 0.25 R to 0.41 R above the centre, inside the cap's radius of 0.52 R.
    g.fillEllipse (juce::Rectangle<float> (0.6f * R, 0.16f * R).withCentre ({ cx, cy - 0.33f * R }));
}
} // namespace

void LookAndFeel::drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float proportion, bool bipolar,
                            bool highlighted, bool enabled, KeptPicture* keptBody, const juce::Component* owner)
{
    // The knob fills the largest centred square of the area. Below 10 pixels nothing is drawn, as
    // the radius left after the margin would be under 2.
    const float D = juce::jmin (area.getWidth(), area.getHeight());
    if (D < 10.0f)
        return;

    const auto& p = palette();
    const auto& acc = accents();
    const bool light = lightTheme.load();
    const auto centre = area.getCentre();
    const float cx = centre.x, cy = centre.y;
    const float R = D / 2.0f - 3.0f;
    const float a = enabled ? 1.0f : 0.45f;
    const bool large = D > 150.0f;

    // 1. Scale ticks
    const int N = large ? 40 : 26;
    const float tickWidth = large ? 2.6f : 1.8f;
    // N steps make N + 1 ticks. Both values of N are even, so one tick falls exactly on 0.5, where
    // a bipolar knob's lit run begins.
    for (int i = 0; i <= N; ++i)
    {
        const float t = (float) i / (float) N;
        // The small tolerance keeps a tick lit when rounding puts it just past the value. Bipolar
        // at 0.25 with N = 26 lights ticks 7 to 13; at 0.5 only tick 13 is lit.
        const bool lit = ! bipolar ? t <= proportion + 0.0001f
                                   : (proportion < 0.5f ? (proportion - 0.0001f <= t && t <= 0.5f)
                                                        : (0.5f <= t && t <= proportion + 0.0001f));
        const float angle = dialAngle (t);
        const auto from = onDial (centre, (i % 5 == 0 ? 0.86f : 0.9f) * R, angle);
        const auto to = onDial (centre, 0.98f * R, angle);
        if (lit)
        {
            // The colour follows the tick's place, not the value, so a lit tick does not change
            // colour during a drag.
            const auto c = acc.primary.interpolatedWith (acc.secondary, t);
            g.setColour (c.withAlpha (0.28f * a));
            g.drawLine ({ from, to }, 3.0f * tickWidth);
            g.setColour (c.withAlpha (a));
            g.drawLine ({ from, to }, tickWidth);
        }
        else
        {
            g.setColour (p.tickOff.withAlpha (a));
            g.drawLine ({ from, to }, tickWidth);
        }
    }

    // 2. Track
    const float rho = 0.78f * R;
    const float stroke = juce::jmax (3.0f, 0.04f * D);
    const juce::PathStrokeType curvedRound (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    {
        juce::Path track;
        track.addCentredArc (cx, cy, rho, rho, 0.0f, dialStart, -dialStart, true);
        g.setColour (p.knobTrack.withAlpha (a));
        g.strokePath (track, curvedRound);
    }

    // 3. Value arc
    const float theta0 = bipolar ? 0.0f : dialStart;
    const float thetaV = dialAngle (proportion);
    // Without this limit the rounded ends would leave a blob at the start when there is no value
    // to show.
    if (std::abs (thetaV - theta0) > 0.005f)
    {
        juce::Path arc;
        // A bipolar value can lie on either side of the top, so the angles are put in order: 0.25
        // gives an arc from -67.5° to 0.
        arc.addCentredArc (cx, cy, rho, rho, 0.0f, juce::jmin (theta0, thetaV), juce::jmax (theta0, thetaV), true);
        // Spans the ends of the whole dial rather than of the arc, so colours stay in place as the
        // arc grows.
        const juce::ColourGradient fill (acc.primary, cx + rho * std::sin (dialStart), cy,
                                         acc.secondary, cx + rho * std::sin (-dialStart), cy, false);
        const auto glow = scaledAlpha (fill, (double) a * 0.3);
        g.setGradientFill (glow);
        g.strokePath (arc, juce::PathStrokeType (2.6f * stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        // Undoes the 0.3 of the glow, give or take rounding: an opaque accent goes from 255 to 76
        // and back to 253.
        g.setGradientFill (scaledAlpha (glow, 3.3333333));
        g.strokePath (arc, curvedRound);
    }

    // 4. Body and 5. cap
    const auto drawBody = [&] (juce::Graphics& bodyGraphics) { drawKnobBody (bodyGraphics, centre, R, D, highlighted, a); };
    // The key holds the highlight and the alpha that stands for enabled. Any new input to
    // drawKnobBody must join it, or an outdated picture could be shown. The proportion stays out,
    // so turning the knob does not change the key.
    if (keptBody != nullptr && owner != nullptr)
        keptBody->paint (g, *owner, PictureKey::look().add (highlighted).add (a), [&] (Canvas& c) { drawBody (c.g); },
                         area.getSmallestIntegerContainer());
    else
        drawBody (g);

    // 6. Pointer
    g.setColour (juce::Colour (light ? 0xFF1A2133 : 0xFFFFFFFF).withAlpha (a));
    // Drawn after the body because it lies on the cap, ending at 0.5 R just inside the cap's edge,
    // and moves with the value.
    g.drawLine ({ onDial (centre, 0.2f * R, thetaV), onDial (centre, 0.5f * R, thetaV) }, juce::jmax (3.0f, 0.045f * D));

    // 7. End dot
    const float d = juce::jmax (2.5f, 0.026f * D);
    // Uses the track's radius and the arc's end angle, so the dot sits on the tip of the arc.
    const auto dot = onDial (centre, rho, thetaV);
    g.setColour (acc.secondary.withAlpha (0.45f * a));
    g.fillEllipse (juce::Rectangle<float> (4.2f * d, 4.2f * d).withCentre (dot));
    g.setColour (juce::Colours::white.withAlpha (a));
    g.fillEllipse (juce::Rectangle<float> (2.0f * d, 2.0f * d).withCentre (dot));
    g.setColour (acc.secondary.withAlpha (a));
    g.drawEllipse (juce::Rectangle<float> (2.0f * d, 2.0f * d).withCentre (dot), 1.5f);
}
} // namespace ziv
