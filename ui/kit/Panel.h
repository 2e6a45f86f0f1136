#pragma once

#include "KeptPicture.h"

namespace ziv
{
// A raised rounded panel: soft shadow, vertical body gradient, hairline and a top highlight.
void drawPanel (Canvas&, juce::Rectangle<float> area, float cornerRadius);

// Whole design pixels that a panel's opaque body covers entirely.
juce::Rectangle<float> panelInterior (juce::Rectangle<float> area, float cornerRadius);
} // namespace ziv
