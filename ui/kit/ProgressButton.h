#pragma once

#include "PressableControl.h"

namespace ziv
{
// A button that starts a task and shows it running: a pill face with a ring at its left and the
// caption. While the task runs the ring fills clockwise with its progress, the caption says what
// a press does then (usually cancel), and assistive technology reads the progress as the value.
class ProgressButton : public PressableControl
{
public:
    // `caption` when idle, `busyCaption` while the task runs ("LEARN", "CANCEL").
    ProgressButton (juce::String caption, juce::String busyCaption);

    // The task's progress, 0..1, while it runs; none when idle. `stateText` names what it is doing
    // ("listening"), for the tooltip and assistive technology.
    void setProgress (std::optional<float> progress, const juce::String& stateText = {});
    std::optional<float> getProgress() const noexcept { return progress; }

    void press() override;
    juce::String getTooltip() override;
    juce::String getStateText() const override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClick;

private:
    juce::String caption, busyCaption, stateText;
    std::optional<float> progress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressButton)
};
} // namespace ziv
