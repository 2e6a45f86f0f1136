#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ziv
{
// Text stays readable however small the window: no text is drawn with a font height (ascent plus
// descent) below minimumTextPixels device pixels. Below the design width the smallest styles
// therefore shrink less than the rest; at and above it nothing changes.
inline constexpr float minimumTextPixels = 9.0f;

// Device pixels per unit of what `g` draws (the window's scale times the display's).
float devicePixelsPerUnit (const juce::Graphics&);

// `font`, grown where needed so that `g` draws it at least minimumTextPixels high.
juce::Font readableFont (const juce::Graphics&, const juce::Font&);
// The same for text a framework widget draws inside `component` (a text field), at its scale.
juce::Font readableFont (const juce::Component&, const juce::Font&);
} // namespace ziv
