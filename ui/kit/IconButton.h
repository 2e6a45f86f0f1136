#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ziv
{
// Fills and outlines the rounded face of the kit's small buttons; the outline shows hover.
void drawButtonFace (juce::Graphics&, juce::Rectangle<float> face, bool hovered);

// A small rounded button showing a chevron or a gear.
class IconButton : public juce::Component
{
public:
    static constexpr int previous = 0, next = 1, gear = 2;  // any other kind draws the right chevron

    explicit IconButton (int kind);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClick;

private:
    int kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
} // namespace ziv
