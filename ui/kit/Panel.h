#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ziv
{
// A raised rounded panel: soft shadow, vertical body gradient, hairline and a top highlight.
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);
} // namespace ziv
