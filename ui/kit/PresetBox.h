#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ziv
{
// Shows the current preset's name ("PRESET  name  ▾") and reports clicks; it only shows what
// it is told through setName.
class PresetBox : public juce::Component
{
public:
    PresetBox();
    ~PresetBox() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // Sets the shown text (not the component's name); repaints only when it changes.
    void setName (const juce::String& text) override;
    void paint (juce::Graphics&) override;

    const juce::String& getDisplayText() const noexcept { return displayText; }

    std::function<void()> onClick;

private:
    juce::String displayText { "Default" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBox)
};
} // namespace ziv
