/*
 * Paints the button from its current state each time: face first, then the focus ring, then one
 * symbol chosen by `kind`, centred on the face. Hover is never stored; entering and leaving only
 * ask for a repaint, and paint() reads the mouse state afresh. A press goes straight to `onClick`.
 */
#include "IconButton.h"

#include "ui/design/Palette.h"

namespace ziv
{
void drawButtonFace (juce::Graphics& g, juce::Rectangle<float> face, bool hovered)
{
    g.setColour (palette().controlFill);
    g.fillRoundedRectangle (face, 9.0f);
    // The cast selects the 0 to 255 alpha overload: 0xB2 is 178 of 255, about 70 % opaque.
    g.setColour (hovered ? accents().primary.withAlpha ((juce::uint8) 0xB2) : palette().line);
    g.drawRoundedRectangle (face, 9.0f, 1.0f);
}

IconButton::IconButton (int k) : PressableControl (juce::AccessibilityRole::button), kind (k) {}

void IconButton::mouseEnter (const juce::MouseEvent&) { repaint(); }
void IconButton::mouseExit (const juce::MouseEvent&) { repaint(); }

void IconButton::press()
{
    // Calling an empty std::function throws, so a button without a handler does nothing.
    if (onClick)
        onClick();
}

void IconButton::paint (juce::Graphics& g)
{
    // Half a pixel in on each side centres the 1-unit outline on whole units; a width of 28 gives
    // W = 27 and cx = 14. The floor of 0 keeps an unsized button from getting a negative face.
    const float W = (float) juce::jmax (0, getWidth() - 1), H = (float) juce::jmax (0, getHeight() - 1);
    const float cx = W / 2.0f + 0.5f, cy = H / 2.0f + 0.5f;
    drawButtonFace (g, { 0.5f, 0.5f, W, H }, isMouseOver (false));
    if (showsFocusRing())
        focusRing::draw (g, getLocalBounds().toFloat(), 9.0f);

    g.setColour (juce::Colour (lightTheme.load() ? 0xFF3B4458 : 0xFFC9D1DF));

    if (kind == gear)
    {
        // Eight teeth around a round hole: 32 vertices, even-odd filled.
        juce::Path path;
        for (int i = 0; i < 16; ++i)
        {
            const float phi = (float) i * juce::MathConstants<float>::twoPi / 16.0f;
            const float r = i % 2 == 0 ? 8.0f : 6.2f;
            for (const float alpha : { phi - 0.17f, phi + 0.17f })
            {
                // Angle 0 points up and grows clockwise, so the first tooth stands at the top.
                const juce::Point<float> v { cx + r * std::sin (alpha), cy - r * std::cos (alpha) };
                if (i == 0 && alpha < phi)
                    path.startNewSubPath (v);
                else
                    path.lineTo (v);
            }
        }
        path.closeSubPath();
        path.addEllipse (cx - 2.8f, cy - 2.8f, 5.6f, 5.6f);
        path.setUsingNonZeroWinding (false);
        g.fillPath (path);
        return;
    }

    if (kind == copy)
    {
        // Two sheets, the front one over the back one's corner.
        const juce::Rectangle<float> back (cx - 6.0f, cy - 6.5f, 9.0f, 10.0f), front (cx - 3.0f, cy - 3.5f, 9.0f, 10.0f);
        g.drawRoundedRectangle (back, 2.0f, 1.6f);
        // Hides the back sheet's lines under the front one, out to the outer edge of its 1.6
        // stroke (0.8 beyond the rectangle).
        g.setColour (palette().controlFill);
        g.fillRoundedRectangle (front.expanded (0.8f), 2.5f);
        g.setColour (juce::Colour (lightTheme.load() ? 0xFF3B4458 : 0xFFC9D1DF));
        g.drawRoundedRectangle (front, 2.0f, 1.6f);
        return;
    }

    // Mirrors the chevron: with cx = 14 the tip lies at 11.5 for `previous`, otherwise at 16.5.
    const float s = kind == previous ? -1.0f : 1.0f;
    juce::Path chevron;
    chevron.startNewSubPath (cx - 2.5f * s, cy - 5.0f);
    chevron.lineTo (cx + 2.5f * s, cy);
    chevron.lineTo (cx - 2.5f * s, cy + 5.0f);
    g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace ziv
