#pragma once

#include <juce_graphics/juce_graphics.h>

// The one place where JUCE 7 and JUCE 8 differ for this code: building a font from a typeface.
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
