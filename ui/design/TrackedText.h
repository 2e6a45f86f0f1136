#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ziv
{
// The width of the union of the glyph boxes of `text` laid out on one line.
float naturalTextWidth (const juce::String& text, const juce::Font& font);

// Draws `text` on one line in `area` with `tracking` extra pixels between glyphs, in the
// current colour; only the horizontal justification counts, the text is always centred
// vertically. Never clipped. In a small window the font grows to stay readable (see
// ReadableText.h) and the tracking narrows in step, and further (to none) where the grown
// line would leave `area`. Returns the tracked width.
float drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       const juce::Font& font, float tracking, int justification);

// drawTrackedText in `colour` with the bold face at `height`.
void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
                  float height, float tracking, int justification);
} // namespace ziv
