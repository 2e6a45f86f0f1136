#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A click (press and release) at the centre of `target`, handed to its window's peer as the display
// hands it over; false when the target is in no window. The caller runs the message loop after.
inline bool sendClickToPeer (juce::Component& target, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
{
    auto* peer = target.getPeer();
    if (peer == nullptr)
        return false;
    const auto at = peer->getComponent().getLocalPoint (&target, target.getLocalBounds().getCentre().toFloat());
    const auto now = juce::Time::currentTimeMillis();
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    peer->handleMouseEvent (source, at, button, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
    peer->handleMouseEvent (source, at, {}, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now + 60);
    return true;
}
