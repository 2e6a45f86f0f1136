#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ziv
{
// A switch bound to a boolean parameter: a pill track with a sliding thumb, and its caption.
class Toggle : public juce::Component
{
public:
    // `parameterID` must name an existing parameter.
    Toggle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::String caption);

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool isOn() const noexcept { return on; }

private:
    juce::String caption;
    juce::ParameterAttachment attachment;
    bool on = false;  // the last value the parameter reported

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};
} // namespace ziv
