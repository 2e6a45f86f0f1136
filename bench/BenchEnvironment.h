#pragma once

#include <juce_events/juce_events.h>

// What a benchmark of the editor runs in: the framework started, the product's Documents folder
// pointed at a temporary one (never the real user's theme, window size or presets), and X errors
// that a display without a window manager (Xvfb) raises for some window hints ignored.
struct BenchEnvironment
{
    explicit BenchEnvironment (const char* name);
    ~BenchEnvironment();

    juce::File documents;
    juce::ScopedJuceInitialiser_GUI juce;
};
