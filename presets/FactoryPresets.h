#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// A built-in preset: its name and (parameter ID, value in real units) pairs.
struct FactoryPreset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
};

// The ten factory presets, in program order.
std::vector<FactoryPreset> makeFactoryPresets();
