#pragma once

#include "FileRender.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Renders files on threads of its own, up to `jobs` at once, each with a processor made and set on
// the calling thread. Every thread is joined, whatever happens: the destructor halts the renders
// (they stop after their chunk, leaving no file) and waits for them.
class BatchScheduler
{
public:
    BatchScheduler (int jobs, RenderSettings settings);
    ~BatchScheduler();

    bool hasRoom() const noexcept { return running.size() < (size_t) jobs; }
    bool isIdle() const noexcept { return running.empty(); }

    // Starts `job` (the batch's item `index`). Throws RenderError when it cannot start (its output's
    // folder cannot be made, the settings cannot be applied), and then nothing runs.
    void start (size_t index, const FileRender& job, const juce::File& outputFolder);

    // Makes processors for up to `count` files to come while the others render, so a free job starts at once.
    void prepareAhead (size_t count);

    // What a finished file did: a render, or why it failed.
    struct Finished
    {
        size_t index;
        std::optional<RenderedFile> result;
        juce::String error;
    };
    // Waits up to `ms` for files to finish and returns those that did.
    std::vector<Finished> collect (int ms);

    // The part of each running file done so far, by the batch's item index.
    std::vector<std::pair<size_t, double>> progress() const;

    // The running renders stop after their chunk (a stop from outside, a report that failed).
    void halt() noexcept { halted = true; }
    bool isHalted() const noexcept { return halted.load(); }

private:
    struct Slot;
    std::unique_ptr<OlmaProcessor> makeProcessor() const;
    std::unique_ptr<OlmaProcessor> takeProcessor();

    int jobs;
    RenderSettings settings;
    std::atomic<bool> halted { false };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::unique_ptr<Slot>> running;
    std::vector<std::unique_ptr<OlmaProcessor>> spares;
};
