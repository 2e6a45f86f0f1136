#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

// The command line of ziv-olma-render.
struct RenderOptions
{
    juce::File input, output;
    juce::String preset;                                  // factory name or a .zivp file; empty: none
    std::vector<std::pair<juce::String, double>> sets;    // parameter ID, value in real units
    int blockSize = 512;
    juce::File readout;                                   // CSV of the readout per block; none when empty
    bool help = false;
};

constexpr int maxRenderBlockSize = 1 << 20;

juce::String renderUsage();

// Parses the arguments (without the program name). On failure returns nothing and sets `error`.
// Parameter IDs and ranges are checked later, against the processor's parameters.
std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error);
