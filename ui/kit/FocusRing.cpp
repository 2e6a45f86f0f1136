/*
 * Keeps one flag for whether the keyboard is in use and repaints the focused control only when
 * that flag flips. The flag and the focus are combined in showsOn at the moment of asking, so
 * neither has to be stored per control.
 */
#include "FocusRing.h"

#include "ui/design/Palette.h"

namespace ziv::focusRing
{
namespace
{
// Shared by every editor: the keyboard is one, and only the message thread reads or writes it.
bool navigating = false;
// Only the key's presence counts, not its value.
const juce::Identifier ringOnParent ("zivFocusRingOnParent");

void repaintFocused()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr)
        return;
    auto* parent = focused->getParentComponent();
    if (parent != nullptr && focused->getProperties().contains (ringOnParent))
        parent->repaint();
    else
        focused->repaint();
}
} // namespace

void keyboardUsed()
{
    // The exchange returns the old value, so a run of key presses repaints once.
    if (! std::exchange (navigating, true))
        repaintFocused();
}

void mouseUsed()
{
    if (std::exchange (navigating, false))
        repaintFocused();
}

bool keyboardNavigating() noexcept
{
    return navigating;
}

bool showsOn (const juce::Component& control)
{
    return navigating && control.hasKeyboardFocus (false);
}

void focusArrived (juce::Component::FocusChangeType cause)
{
    if (cause == juce::Component::focusChangedByTabKey)
        keyboardUsed();
}

void drawnByParent (juce::Component& child)
{
    child.getProperties().set (ringOnParent, true);
}

void draw (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    constexpr float thickness = 1.5f;
    g.setColour (accents().primary);
    // Inset by half the stroke (0.75), so its outer edge meets the edge of `area`.
    g.drawRoundedRectangle (area.reduced (thickness / 2.0f), cornerRadius, thickness);
}
} // namespace ziv::focusRing
