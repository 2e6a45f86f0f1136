#pragma once

#include "FileRender.h"

// A machine-readable record of a batch: one record per input, written (and flushed) as each
// file finishes, so an interrupted batch keeps the records of what it did. JSON Lines for a
// ".jsonl" name, CSV for ".csv"; an existing report is added to (a re-run appends its records;
// CSV writes its header only into a new file).
struct ReportRecord
{
    juce::String input, output;
    juce::String status;  // "rendered", "skipped" or "failed"
    juce::String reason;
    double seconds = 0, sampleRate = 0;
    int channels = 0;
    Clips clips;
    juce::int64 fullScaleIn = 0;
    std::optional<RenderMeasures> measures;
    std::optional<LearnProposal> learned;
    std::optional<VoiceBalance::Measure> outputBalance;
    std::optional<metadata::Outcome> metadata;
    int bitrateKbps = 0;  // an MP3 or Opus output's
    std::optional<LoudnessGain> delivery;
    std::optional<RenderedFile::Automated> automated;
};

class BatchReport
{
public:
    // Throws RenderError for a name that is neither .jsonl nor .csv, or a file that cannot be written.
    explicit BatchReport (const juce::File&);

    void add (const ReportRecord&);

    static bool isReportName (const juce::File&);

private:
    juce::File file;
    bool csv;
    std::unique_ptr<juce::FileOutputStream> stream;
};
