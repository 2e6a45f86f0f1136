#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ziv
{
// A rotary control bound to a parameter, with its caption and live value text underneath.
// The dial is the slider's own paint, which the kit's look-and-feel draws as a knob.
class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::String caption, int diameter,
          std::function<juce::String (float)> valueFormatter, bool bipolar, juce::String leftLabel = {},
          juce::String rightLabel = {});

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Slider slider;

private:
    juce::RangedAudioParameter* parameter;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    juce::String caption;
    std::function<juce::String (float)> valueFormatter;
    juce::String leftLabel, rightLabel;
    int diameter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace ziv
