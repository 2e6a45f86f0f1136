#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ziv
{
// Reads a value the way people type it: "3.5", "3.5 dB", "+3", "−3" (or "-3"), "40%", "40 %",
// "2,5". The number is taken in the control's own unit; what follows it is ignored. Nothing
// for text without a leading number.
std::optional<double> parseTypedValue (const juce::String& text);
} // namespace ziv
