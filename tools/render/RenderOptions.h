#pragma once

#include "Batch.h"

#include <optional>

// The command line of ziv-olma-render: one file (INPUT OUTPUT) or a batch (INPUT... --out-dir DIR).
struct RenderOptions
{
    RenderSettings settings;
    juce::File input, output;   // one file
    juce::String inputKey;      // one file: its input's name (its dither's seed, as in a batch of its folder), wherever it lies
    juce::File readout;         // one file: CSV of the readout per block; none when empty
    std::optional<BatchOptions> batch;
    juce::StringArray learnInputs;  // --learn-only: the files (or folders of them) to learn from, as given
    bool help = false;
    bool version = false;  // --version: the program's name and version
};

constexpr int maxRenderBlockSize = 1 << 20;
constexpr int maxRenderJobs = 256;
constexpr int maxRenderShards = 1000000;

juce::String renderUsage();

// Parses the arguments (without the program name). On failure returns nothing and sets `error`.
// Parameter IDs and ranges are checked later, against the processor's parameters.
std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error);
