#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

// A processor's parameters as one list of normalised values in host order: what undo steps, A/B
// slots and presets keep and put back.
namespace parameterValues
{
std::vector<float> capture (const juce::AudioProcessor&);

// Sets every value that differs (of the parameters `include` lets through; all when it is empty),
// each as a gesture of its own, so that a host writing automation records the change.
void setAsGestures (juce::AudioProcessor&, const std::vector<float>& values, const std::function<bool (int index)>& include = {});
} // namespace parameterValues
