#pragma once

#include "FileRender.h"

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
    juce::File report;                       // a record per input (.jsonl or .csv); none when empty
    int shard = 1, shards = 1;               // renders only share `shard` of `shards` (see inShard)
    RenderSettings settings;
};

// Whether the output named `key` (its path relative to the output folder) belongs to share `shard`
// (1..shards): a stable hash of the key, so the shares are disjoint and together the whole library
// whatever machine or order runs them, and two inputs that would render to one output meet in one
// share, where the clash is seen.
bool inShard (const juce::String& key, int shard, int shards);

// A stable hash of a key (FNV-1a over its UTF-8): the same on every machine, in every run.
juce::uint64 keyHash (const juce::String& key);

// One planned file: rendered, or skipped or failed with its reason before rendering.
struct BatchItem
{
    juce::File input, output;
    juce::File readout, plot;  // the side outputs; none when empty
    juce::String key;  // its path under its input folder, or as given: its dither's seed
    std::optional<OutputFormat> format;  // empty: the input's own sample format in `container`
    OutputFormat::Container container = OutputFormat::Container::wav;  // the output's, as its name says
    juce::String skipped, failed;
    double seconds = 0, sampleRate = 0;
    int channels = 0;
};

// The audio files a folder gives (by their names: OutputFormat::inputPattern), in order, its subfolders' too
// when `recursive`: the batch's inputs and --learn-only's alike.
juce::Array<juce::File> audioFilesIn (const juce::File& folder, bool recursive);

// The readout CSV and the plot PNG written beside an output.
juce::File readoutFileFor (const juce::File& output);
juce::File plotFileFor (const juce::File& output);

// The files a batch would render, in order, planned from names and headers: an output that exists
// is skipped without opening its input, and no audio is decoded. Throws RenderError for an
// out-dir that cannot be used.
std::vector<BatchItem> planBatch (const BatchOptions&);

// The one-file form as a batch of one: `input` (known by `key`, as given) into `output`, written by
// its extension, with a readout CSV when one is named. Throws RenderError for what cannot be rendered.
BatchItem planOneFile (const juce::File& input, const juce::String& key, const juce::File& output, const juce::File& readout);

// --learn-only's inputs, files or folders (not walked further) as given: the batch's folder walk,
// with no outputs; a missing input is planned as failed.
std::vector<BatchItem> planLearnOnly (const juce::StringArray& inputs);

// What renderFile is asked to do for a planned item, with every file's settings; `measure` for a report.
FileRender jobFor (const BatchItem&, const RenderSettings&, bool measure);

