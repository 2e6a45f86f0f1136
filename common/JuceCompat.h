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

// Dispatching one message from the system's queue, as the framework's own loop does (declared in
// its sources only; a namespace of its own since JUCE 8). For code that runs the message loop a
// little at a time without modal loops; false when nothing was waiting.
#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
#else
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
#endif

namespace compat
{
inline bool dispatchNextMessage()
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::detail::dispatchNextMessageOnSystemQueue (true);
#else
    return juce::dispatchNextMessageOnSystemQueue (true);
#endif
}
} // namespace compat
