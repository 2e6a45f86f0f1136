#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A processor that only holds parameters, in a tree of the plug-in's type: to look at a layout,
// or (overriding setStateInformation) to read a saved state as another version read it.
struct ParameterHost : juce::AudioProcessor
{
    explicit ParameterHost (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : state (*this, nullptr, "ZIVOLMA", std::move (layout))
    {
    }
    const juce::String getName() const override { return "test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState state;
};
