#pragma once

#include "PressableControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ziv
{
// A switch bound to a boolean parameter: a pill track with a sliding thumb, and its caption.
// It takes the parameter's name as its title, and its tooltip tells the state.
class Toggle : public PressableControl
{
public:
    // `parameterID` must name an existing parameter.
    Toggle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::String caption);

    void press() override;
    std::optional<bool> getSwitchState() const override { return on; }
    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;

    bool isOn() const noexcept { return on; }

    // For a switch that must not be left on by mistake: on, its track is in the warning accent.
    void setWarnsWhenOn (bool warns) { warnsWhenOn = warns; repaint(); }

private:
    juce::String caption;
    juce::ParameterAttachment attachment;
    bool on = false;  // the last value the parameter reported
    bool warnsWhenOn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};
} // namespace ziv
