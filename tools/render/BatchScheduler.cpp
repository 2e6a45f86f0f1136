/*
 * Runs each render on its own thread and hands the outcome back to the calling thread. start()
 * gives a slot a processor and a thread, the worker fills in the slot's result under the mutex,
 * and collect() takes finished slots out and joins them. The list of slots and the spare
 * processors are touched by the calling thread only; a worker reaches just its own slot and the
 * shared halt flag, mutex and condition.
 */
#include "BatchScheduler.h"

#include "Folders.h"

// One running file. The destructor joins before the members go, so the processor outlives the
// thread that uses it; a slot whose thread was never started is simply destroyed.
struct BatchScheduler::Slot
{
    ~Slot()
    {
        if (thread.joinable())
            thread.join();
    }
    std::thread thread;
    std::unique_ptr<OlmaProcessor> processor;
    size_t index = 0;
    // Atomic because the worker writes them while progress() reads without the lock. The total
    // starts at 1 so the division is defined before the first report.
    std::atomic<juce::int64> samplesDone { 0 }, samplesTotal { 1 };
    bool finished = false;
    std::optional<RenderedFile> result;
    juce::String error;
};

BatchScheduler::BatchScheduler (int jobCount, RenderSettings renderSettings) : jobs (jobCount), settings (std::move (renderSettings)) {}

BatchScheduler::~BatchScheduler()
{
    // Set before the slots are cleared, or each join would wait for its whole file to render.
    halted = true;
    running.clear();  // each slot joins its thread
}

std::unique_ptr<OlmaProcessor> BatchScheduler::makeProcessor() const
{
    auto p = std::make_unique<OlmaProcessor>();
    applyRenderPreset (*p, settings);
    return p;
}

std::unique_ptr<OlmaProcessor> BatchScheduler::takeProcessor()
{
    if (spares.empty())
        return makeProcessor();
    auto p = std::move (spares.back());
    spares.pop_back();
    return p;
}

void BatchScheduler::prepareAhead (size_t count)
{
    try
    {
        // No more spares than jobs or files left: with 4 jobs and 2 files to come, at most 2 are
        // kept.
        while (spares.size() < std::min ((size_t) jobs, count) && ! halted.load())
            spares.push_back (makeProcessor());
    }
    catch (const RenderError&) {}  // reported when the file that needs one is started
}

void BatchScheduler::start (size_t index, const FileRender& job, const juce::File& outputFolder)
{
    auto slot = std::make_unique<Slot>();
    slot->index = index;
    slot->processor = takeProcessor();
    if (! makeFolder (outputFolder))
        throw RenderError { "cannot create the folder '" + outputFolder.getFullPathName() + "'" };

    // Stays valid when the slot is moved into the list, as only the owning pointer moves and not
    // the slot.
    auto* s = slot.get();
    const int blockSize = settings.blockSize;
    s->thread = std::thread ([this, s, job, blockSize]
    {
        std::optional<RenderedFile> result;
        juce::String error;
        // An exception leaving a thread's function would end the whole program, so failures are
        // turned into text here.
        try
        {
            result = renderFile (*s->processor, job, blockSize, &halted,
                                 [s] (juce::int64 samples, juce::int64 total)
                                 {
                                     s->samplesTotal = juce::jmax ((juce::int64) 1, total);
                                     s->samplesDone = samples;
                                 });
        }
        catch (const RenderError& e)
        {
            error = e.message;
        }
        catch (const std::exception& e)
        {
            error = juce::String ("unexpected failure: ") + e.what();
        }
        // The flag is set under the lock that collect() waits with; otherwise a wake-up could fall
        // between its check and its wait and be missed.
        const std::lock_guard<std::mutex> lock (mutex);
        s->result = result;
        s->error = error;
        s->finished = true;
        changed.notify_all();
    });
    running.push_back (std::move (slot));
}

std::vector<BatchScheduler::Finished> BatchScheduler::collect (int ms)
{
    std::unique_lock<std::mutex> lock (mutex);
    // Returns at once if a file has already finished; with none finishing it waits the full time
    // and the result is empty.
    changed.wait_for (lock, std::chrono::milliseconds (ms),
                      [this] { return std::any_of (running.begin(), running.end(), [] (const auto& s) { return s->finished; }); });
    std::vector<std::unique_ptr<Slot>> done;
    for (auto it = running.begin(); it != running.end();)
    {
        if ((*it)->finished)
        {
            done.push_back (std::move (*it));
            it = running.erase (it);
        }
        else
        {
            ++it;
        }
    }
    // Released before joining, so other workers can store their results meanwhile.
    lock.unlock();

    std::vector<Finished> finished;
    for (auto& slot : done)
    {
        slot->thread.join();
        slot->processor.reset();  // made on this thread, destroyed on it
        finished.push_back ({ slot->index, std::move (slot->result), slot->error });
    }
    return finished;
}

std::vector<std::pair<size_t, double>> BatchScheduler::progress() const
{
    std::vector<std::pair<size_t, double>> parts;
    for (const auto& slot : running)
        parts.emplace_back (slot->index, (double) slot->samplesDone.load() / (double) slot->samplesTotal.load());
    return parts;
}
