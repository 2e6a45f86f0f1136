#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ziv
{
// A two-segment moon/sun switch: flips the process-wide theme, saves it, then calls onChange.
class ThemeToggle : public juce::Component
{
public:
    ThemeToggle();

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onChange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeToggle)
};
} // namespace ziv
