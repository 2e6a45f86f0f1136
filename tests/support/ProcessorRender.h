#pragma once

#include "processor/OlmaProcessor.h"

#include <functional>

// What the processor gives for `input` played in blocks of `block`, as a host plays it, with
// `setUp` applied to a fresh processor first: the reference the renderer's files must equal.
inline juce::AudioBuffer<float> processorRender (juce::AudioBuffer<float> input, double rate, int block,
                                                 const std::function<void (OlmaProcessor&)>& setUp = {})
{
    OlmaProcessor p;
    const auto set = input.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p.setBusesLayout (layout);
    if (setUp)
        setUp (p);
    p.prepareToPlay (rate, block);
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += block)
    {
        juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), input.getNumChannels(), start,
                                       juce::jmin (block, input.getNumSamples() - start));
        p.processBlock (view, midi);
    }
    return input;
}
