#pragma once

#include "FileRender.h"

#include <atomic>

// A whole library in one command: every input file (or every audio file in an input folder)
// rendered into an output folder with the same settings, several files at a time.
struct BatchOptions
{
    juce::StringArray inputs;                // files or folders, as given
    juce::File outDir;
    bool recursive = false;                  // walk folders, keeping their tree under outDir
    juce::String suffix;                     // added to every output's name
    bool overwrite = false;                  // replace existing outputs instead of skipping them
    std::optional<OutputFormat> format;      // empty: each input's own
    int jobs = 1;
    bool readout = false, plot = false;      // a CSV and a PNG beside every output
    RenderSettings settings;
};

// One planned file: rendered, or skipped or failed with its reason before rendering.
struct BatchItem
{
    juce::File input, output;
    juce::String skipped, failed;
    double seconds = 0;
};

// The readout CSV and the plot PNG written beside an output.
juce::File readoutFileFor (const juce::File& output);
juce::File plotFileFor (const juce::File& output);

// The files a batch would render, in order. Throws RenderError for an out-dir that cannot be used.
std::vector<BatchItem> planBatch (const BatchOptions&);

// Runs the batch, reporting every file and a summary; a set `stop` (Ctrl-C) lets running files
// finish their block and discards them. Returns the exit status: 0 when every file succeeded,
// 1 when any failed, 130 when stopped.
int runBatch (const BatchOptions&, std::vector<BatchItem> items, const std::atomic<bool>& stop);
