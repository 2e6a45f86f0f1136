#pragma once

#include "DeviceLayer.h"

namespace ziv
{
// A raised rounded panel: soft shadow, vertical body gradient, hairline and a top highlight.
// Drawing into a kept layer, the body goes straight into its pixels.
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, DeviceLayer* layer = nullptr);

// Whole design pixels that a panel's opaque body covers entirely.
juce::Rectangle<float> panelInterior (juce::Rectangle<float> area, float cornerRadius);
} // namespace ziv
