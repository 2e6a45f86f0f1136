#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ziv
{
// Reads a value the way people type it: "3.5", "3.5 dB", "+3", "−3" (or "-3"), "40%", "40 %",
// "2,5". The number is taken in the control's own unit `unit` (as its value text ends: "dB",
// "%"); a unit typed after the number must be that one. Nothing for text that is not a plain
// finite number ("abc", "1e309", "0x10", "inf") or that carries another unit ("40%" for a level).
std::optional<double> parseTypedValue (const juce::String& text, const juce::String& unit);

// The unit a value text ends with: "dB" for "+3.0 dB", "%" for "40 %"; empty for a bare number.
juce::String unitOfValueText (const juce::String& valueText);
} // namespace ziv
