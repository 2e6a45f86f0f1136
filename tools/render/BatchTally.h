#pragma once

#include "FileRender.h"

#include <chrono>

// What a batch did, as the user sees it: a line per file, a progress bar on a terminal, and the
// summary at the end (files rendered, skipped and failed, hours of audio and speed, the average
// loudness change).
class BatchTally
{
public:
    BatchTally (size_t files, double totalSeconds);

    void rendered (const juce::String& input, const juce::String& output, const RenderedFile&);
    void skipped (const juce::String& input, const juce::String& reason);
    void failed (const juce::String& input, const juce::String& reason);

    // The progress bar (on a terminal): `partialSeconds` of the running files' audio done besides.
    void progress (double partialSeconds);

    size_t done() const noexcept { return rendered_ + skipped_ + failed_; }
    size_t failures() const noexcept { return failed_; }

    // The summary line, prefixed with how the batch stopped, if it did ("Stopped by SIGTERM: ").
    juce::String summary (const juce::String& stoppedBy, size_t notFinished, int shard, int shards) const;

private:
    void line (const juce::String&);
    double elapsed() const;

    size_t files, rendered_ = 0, skipped_ = 0, failed_ = 0;
    double totalSeconds, secondsDone = 0, loudnessChange = 0;
    int loudnessMeasured = 0;
    bool bar, barShown = false;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};
