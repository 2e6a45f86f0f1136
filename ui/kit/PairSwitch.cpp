/*
 * Draws two labels side by side with one of them lit, and passes presses on to the owner. A press
 * leaves the shown index alone; it changes only through setShown, which also notifies assistive
 * technology and repaints. Painting and the tooltip both read that index.
 */
#include "PairSwitch.h"

#include "IconButton.h"
#include "ui/design/Palette.h"
#include "ui/design/SharedGfx.h"
#include "ui/design/TrackedText.h"

namespace ziv
{
PairSwitch::PairSwitch (juce::String first, juce::String second) : PressableControl (juce::AccessibilityRole::button)
{
    labels[0] = std::move (first);
    labels[1] = std::move (second);
}

void PairSwitch::setShown (int index)
{
    // Setting the same index again announces nothing. The index picks from the two labels without
    // a check, so it must be 0 or 1.
    if (index == shown)
        return;
    shown = index;
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    repaint();
}

void PairSwitch::press()
{
    if (onPress)
        onPress();
}

juce::String PairSwitch::getTooltip()
{
    return explained (getTitle() + ": " + labels[shown] + " shown" + (hint.isNotEmpty() ? " (" + hint + ")" : juce::String()));
}

void PairSwitch::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const float W = (float) juce::jmax (0, getWidth() - 1), H = (float) juce::jmax (0, getHeight() - 1);
    drawButtonFace (g, { 0.5f, 0.5f, W, H }, isMouseOver (false));
    if (showsFocusRing())
        focusRing::draw (g, getLocalBounds().toFloat(), 9.0f);

    // The shown half lit like a switch that is on; the other in the secondary text.
    const float half = W / 2.0f, inset = 4.0f;
    // At a width of 201, half is 100: the lit part runs from 4.5 to 97.5 for index 0 and from
    // 104.5 to 197.5 for index 1.
    const juce::Rectangle<float> lit (0.5f + inset + (float) shown * half, 0.5f + inset, half - 2.0f * inset + 1.0f, H - 2.0f * inset);
    g.setGradientFill (juce::ColourGradient (accents().primary, lit.getX(), 0.0f, accents().secondary, lit.getRight(), 0.0f, false));
    g.fillRoundedRectangle (lit, 6.0f);

    const auto font = makeFont (12.0f, 2);
    for (int i = 0; i < 2; ++i)
    {
        g.setColour (i == shown ? juce::Colours::white : p.textSecondary);
        drawTrackedText (g, labels[i], { 0.5f + (float) i * half, 0.0f, half, (float) getHeight() }, font, 1.0f,
                         juce::Justification::horizontallyCentred | juce::Justification::verticallyCentred);
    }
}
} // namespace ziv
