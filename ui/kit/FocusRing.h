#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ziv
{
// The focus ring belongs to keyboard navigation. It shows on the focused control once the keyboard
// has moved the focus or worked a control (Tab, arrows, Return), and goes with the next click in an
// editor: a mouse user never sees one, whatever hands the focus back afterwards (a menu closing, a
// dialog closing, a typed value taken).
namespace focusRing
{
// The keyboard moved the focus or worked the focused control.
void keyboardUsed();
// A click in an editor: the rings go until the keyboard is used again.
void mouseUsed();
bool keyboardNavigating() noexcept;

// Whether `control` shows its ring now: it has the focus, and the keyboard is in use.
bool showsOn (const juce::Component& control);

// Records what a focus change says about the keyboard; controls call it from focusGained.
void focusArrived (juce::Component::FocusChangeType);

// Marks `owner` as drawing the ring of its focused child (a knob draws its dial's around the whole knob).
void drawnByParent (juce::Component& child);

// The kit's ring: an accent outline just inside `area`.
void draw (juce::Graphics&, juce::Rectangle<float> area, float cornerRadius);
} // namespace focusRing
} // namespace ziv
