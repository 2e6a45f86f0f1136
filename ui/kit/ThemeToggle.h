#pragma once

#include "PressableControl.h"

namespace ziv
{
// A two-segment moon/sun switch: flips the process-wide theme, saves it, then calls onChange.
class ThemeToggle : public PressableControl
{
public:
    ThemeToggle();

    void press() override;
    std::optional<bool> getSwitchState() const override;
    void paint (juce::Graphics&) override;

    std::function<void()> onChange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeToggle)
};
} // namespace ziv
