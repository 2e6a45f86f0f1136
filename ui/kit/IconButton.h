#pragma once

#include "PressableControl.h"

namespace ziv
{
// Fills and outlines the rounded face of the kit's small buttons; the outline shows hover.
void drawButtonFace (juce::Graphics&, juce::Rectangle<float> face, bool hovered);

// A small rounded button showing a chevron, a gear or two sheets (copy); its title names it for tooltips and
// assistive technology.
class IconButton : public PressableControl
{
public:
    static constexpr int previous = 0, next = 1, gear = 2, copy = 3;  // any other kind draws the right chevron

    explicit IconButton (int kind);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void press() override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClick;

private:
    int kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
} // namespace ziv
