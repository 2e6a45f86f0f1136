#pragma once

#include <juce_graphics/juce_graphics.h>

// The one place where JUCE 7 and JUCE 8 differ for the product's code: building a font from a
// typeface (the tests' differences are in their support folder).
namespace compat
{
inline juce::Font fontFromTypeface (const juce::Typeface::Ptr& typeface, float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (typeface).withHeight (height));
#else
    return juce::Font (typeface).withHeight (height);
#endif
}
} // namespace compat
