#pragma once

#include <juce_core/juce_core.h>

// A name inside typographic quotes, as messages to the user show names: “Airy Lift”.
inline juce::String quotedName (const juce::String& name)
{
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + name + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d"));
}
