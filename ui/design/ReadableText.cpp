/*
 * Enlarges a font whose height would fall below the minimum in device pixels, taking the scale
 * from either a graphics context or a component.
 */
#include "ReadableText.h"

namespace ziv
{
float devicePixelsPerUnit (const juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}

namespace
{
juce::Font atLeastMinimum (const juce::Font& font, float scale)
{
    // A scale of zero or less cannot be divided by, so the font stays as it is.
    if (scale <= 0.0f || font.getHeight() * scale >= minimumTextPixels)
        return font;
    // At scale 0.5 a height of 12 covers 6 device pixels, so it becomes 9 / 0.5 = 18.
    return font.withHeight (minimumTextPixels / scale);
}
} // namespace

juce::Font readableFont (const juce::Graphics& g, const juce::Font& font)
{
    return atLeastMinimum (font, devicePixelsPerUnit (g));
}

juce::Font readableFont (const juce::Component& component, const juce::Font& font)
{
    return atLeastMinimum (font, juce::Component::getApproximateScaleFactorForComponent (&component));
}
} // namespace ziv
