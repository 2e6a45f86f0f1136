#pragma once

#include "PressableControl.h"

namespace ziv
{
// Two settings side by side, one shown: "A | B" with the shown one lit in the accents. A press
// asks for the other (the owner decides and then calls setShown). Its title names it; the
// tooltip and screen readers tell which one is shown.
class PairSwitch : public PressableControl
{
public:
    PairSwitch (juce::String first, juce::String second);

    void setShown (int index);  // 0 or 1
    int getShown() const noexcept { return shown; }

    // Said after the tooltip's first line, e.g. the key that flips it.
    void setHint (juce::String text) { hint = std::move (text); }

    void press() override;
    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

    std::function<void()> onPress;

private:
    juce::String labels[2], hint;
    int shown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PairSwitch)
};
} // namespace ziv
