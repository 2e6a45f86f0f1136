/*
 * Draws the moon/sun switch and flips the theme when pressed. The control keeps no state of its
 * own: pressing, reporting and painting all read the shared `lightTheme`, so a change made
 * elsewhere shows at the next repaint.
 */
#include "ThemeToggle.h"

#include "IconButton.h"
#include "ui/design/Palette.h"
#include "UserData.h"

namespace ziv
{
ThemeToggle::ThemeToggle() : PressableControl (juce::AccessibilityRole::toggleButton)
{
    // Every press that began here flips the theme, wherever it is released.
    pressOnAnyRelease = true;
    setTitle ("Light theme");
}

std::optional<bool> ThemeToggle::getSwitchState() const
{
    // True stands for light, in agreement with the title "Light theme".
    return lightTheme.load();
}

void ThemeToggle::press()
{
    lightTheme.store (! lightTheme.load());
    saveTheme();
    // Runs last, so the handler already finds the new theme in `lightTheme`. Calling an empty
    // std::function would throw, hence the check.
    if (onChange)
        onChange();
}

void ThemeToggle::paint (juce::Graphics& g)
{
    const bool light = lightTheme.load();
    const float W = (float) juce::jmax (0, getWidth() - 1), H = (float) juce::jmax (0, getHeight() - 1);
    drawButtonFace (g, { 0.5f, 0.5f, W, H }, false);
    if (showsFocusRing())
        focusRing::draw (g, getLocalBounds().toFloat(), 9.0f);

    // For a control 67 wide, W is 66, iw 60 and half 30: the moon segment spans 4.5 to 32.5 and
    // the sun segment 34.5 to 62.5, two pixels apart. The clamps keep a tiny control from giving
    // negative sizes.
    const float iw = juce::jmax (0.0f, W - 6.0f), ih = juce::jmax (0.0f, H - 6.0f), half = iw / 2.0f;
    const juce::Rectangle<float> moonSegment (4.5f, 3.5f, juce::jmax (0.0f, half - 2.0f), ih);
    const juce::Rectangle<float> sunSegment (half + 4.5f, 3.5f, juce::jmax (0.0f, iw - half - 2.0f), ih);

    const auto thumb = light ? sunSegment : moonSegment;
    g.setGradientFill (juce::ColourGradient (accents().primary, thumb.getTopLeft(), accents().secondary, thumb.getBottomRight(), false));
    g.fillRoundedRectangle (thumb, 7.0f);

    // Moon: a crescent opening to the upper right.
    const auto m = moonSegment.getCentre();
    g.setColour (light ? juce::Colour (0xFF8A93A6) : juce::Colours::white);
    {
        // The clip to the disc must end with this block, or the sun would be cut away.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path disc;
        disc.addEllipse (m.x - 6.0f, m.y - 6.0f, 12.0f, 12.0f);
        g.reduceClipRegion (disc);
        juce::Path crescent (disc);
        crescent.addEllipse (m.x - 2.2f, m.y - 8.6f, 11.0f, 11.0f);
        // Even-odd filling leaves the overlap of the two circles empty; the clip hides the part of
        // the second circle outside the disc.
        crescent.setUsingNonZeroWinding (false);
        g.fillPath (crescent);
    }

    // Sun: a disc and eight rays.
    const auto s = sunSegment.getCentre();
    g.setColour (light ? juce::Colours::white : juce::Colour (0xFF6B7487));
    g.fillEllipse (s.x - 3.3f, s.y - 3.3f, 6.6f, 6.6f);
    for (int i = 0; i < 8; ++i)
    {
        // Steps of 45 degrees clockwise from straight up: i = 0 points up, i = 2 right.
        const float angle = (float) i * juce::MathConstants<float>::pi / 4.0f;
        const juce::Point<float> dir { std::sin (angle), -std::cos (angle) };
        g.drawLine ({ s + dir * 5.2f, s + dir * 7.2f }, 1.5f);
    }
}
} // namespace ziv
