#pragma once

#include <juce_core/juce_core.h>

namespace ziv
{
// A control's tooltip: its name and state, then, on a line of its own, what the control does
// (the kit's tooltips draw that line smaller and quieter).
inline juce::String explainedTooltip (const juce::String& nameAndState, const juce::String& explanation)
{
    return explanation.isEmpty() ? nameAndState : nameAndState + "\n" + explanation;
}
} // namespace ziv
