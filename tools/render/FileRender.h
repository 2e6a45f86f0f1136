#pragma once

#include "Dither.h"
#include "InputFile.h"
#include "LearnFile.h"
#include "LoudnessTarget.h"
#include "RenderSettings.h"
#include "AutoTrack.h"
#include "Metadata.h"
#include "RenderError.h"
#include "OutputFormat.h"

#include "processor/OlmaProcessor.h"

#include <atomic>
#include <functional>
#include <optional>

// One input rendered into one output, as a host would: block by block through `processor`.
struct FileRender
{
    juce::File input, output;
    std::optional<OutputFormat> format;   // empty: the input's own sample format in `container`
    OutputFormat::Container container = OutputFormat::Container::wav;  // the output's, by its name
    juce::File readout;                   // CSV of the readout per block; none when empty
    juce::File plot;                      // PNG of the readout over time; none when empty
    juce::uint32 ditherSeed = 1;          // an integer output's TPDF dither: seeded by the input (ditherSeedFor)
    bool measure = false;                 // loudness and peaks in and out, and the air gain applied
    int bitrateKbps = 0;                  // MP3 and Opus; 0: the format's own
    // Learn first: Presence, Air and Silk from the input's voice, set after the preset (the
    // processor's already) and before the `sets`, which still override.
    std::optional<LearnTarget> learn;
    std::optional<LearnTarget> autoLearn;  // or Learn through the file, stretch by stretch (AutoTrack)
    std::vector<std::pair<juce::String, double>> sets;
    bool keepMetadata = true;             // what the input carries besides its audio, into the output
    std::optional<LoudnessTarget> loudness;  // one gain after the enhancement to this loudness
    bool seedGuard = false;               // the guard takes its floor from the file's pauses around each block
};

// What a render did, measured (EBU R128 for loudness; -inf for silence).
struct RenderMeasures
{
    double peakInDb = 0, peakOutDb = 0;      // sample peaks, dBFS
    double lufsIn = 0, lufsOut = 0;          // integrated loudness, LUFS
    double truePeakOutDb = 0;                // dBTP
    double airMeanDb = 0, airMaxDb = 0;      // the air gain the enhancer applied, over the blocks
};

struct RenderedFile
{
    double seconds = 0;        // audio rendered
    Clips clips;               // samples limited to the output format's full scale
    juce::int64 fullScaleIn = 0;  // samples of the input at its own full scale
    OutputFormat format;
    double sampleRate = 0;
    int channels = 0;
    std::optional<RenderMeasures> measures;
    std::optional<LearnProposal> learned;           // with what the input measured
    std::optional<VoiceBalance::Measure> outputBalance;  // the output's, when learned
    std::optional<metadata::Outcome> metadata;           // what became of the input's metadata; none when stripped
    std::optional<LoudnessGain> delivery;                // the gain that delivered the loudness asked for
    // --auto: the least and the most of each setting over the file, and what it says of them.
    struct Automated
    {
        AutoTrack::Settings lowest, highest;
        int stretches = 0;
        juce::String range;
    };
    std::optional<Automated> automated;
};

// Everything is written to temporary files that replace the targets only once complete: a failure
// or a stop (`stop` set, checked between blocks) leaves no part of a file behind. `progress` hears
// the samples done so far. Throws RenderError.
RenderedFile renderFile (OlmaProcessor& processor, const FileRender& job, int blockSize,
                         const std::atomic<bool>* stop = nullptr,
                         const std::function<void (juce::int64 done, juce::int64 total)>& progress = {});

// The dither seed of an input known by `key` (its path under its input folder, or as given): a
// file renders the same alone, in any batch or in any shard.
juce::uint32 ditherSeedFor (const juce::String& key);

// Two paths name the same file, also through links and relative parts.
bool sameFile (const juce::File& a, const juce::File& b);
