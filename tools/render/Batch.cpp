/*
 * Drives a batch from the calling thread: it hands items to the scheduler while there is room,
 * collects what has finished, and passes each outcome to the console tally and the report. Items
 * already marked failed or skipped go straight to both without taking a job. A stop request or a
 * failed report write halts the scheduler; the loop then only drains the running files before the
 * summary is printed.
 */
#include "Batch.h"

#include "BatchReport.h"
#include "BatchScheduler.h"
#include "BatchTally.h"

#include <cstdio>

namespace
{
juce::String shown (const juce::File& f)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    return f.isAChildOf (here) ? f.getRelativePathFrom (here) : f.getFullPathName();
}

// The report's records of a batch: one per input. A record that cannot be kept (the report's
// disk is full) is kept as the failure that stops the batch: what renders after it would go unrecorded.
class Records
{
public:
    explicit Records (BatchReport* r) : report (r) {}

    void keep (const BatchItem& item, const char* status, const juce::String& reason, const RenderedFile* r)
    {
        // Without a report this does nothing. After the first failed write nothing more is added,
        // so the first error is the one told at the end.
        if (report == nullptr || failure.isNotEmpty())
            return;
        ReportRecord rec;
        rec.input = shown (item.input);
        // An output path is recorded only for a rendered file; skipped and failed records leave it
        // empty.
        rec.output = r != nullptr ? shown (item.output) : juce::String();
        rec.status = status;
        rec.reason = reason;
        rec.seconds = r != nullptr ? r->seconds : item.seconds;
        rec.sampleRate = r != nullptr ? r->sampleRate : item.sampleRate;
        rec.channels = r != nullptr ? r->channels : item.channels;
        if (r != nullptr)
        {
            rec.clips = r->clips;
            rec.fullScaleIn = r->fullScaleIn;
            rec.measures = r->measures;
            rec.learned = r->learned;
            rec.outputBalance = r->outputBalance;
            rec.metadata = r->metadata;
            rec.bitrateKbps = r->format.isLossy() ? r->format.bitrateKbps : 0;
            rec.delivery = r->delivery;
            rec.automated = r->automated;
        }
        try
        {
            report->add (rec);
        }
        catch (const RenderError& e)
        {
            // Held rather than thrown, so the loop sees it on its next turn, halts and still
            // collects the running files.
            failure = e.message;
        }
    }

    juce::String failure;

private:
    BatchReport* report;
};

} // namespace

int runBatch (const BatchOptions& options, std::vector<BatchItem> items, const StopRequest& stop, BatchReport* report)
{
    double totalSeconds = 0;
    // Only files that will be started count, so the progress is measured against audio that is
    // really to be rendered.
    for (const auto& item : items)
        if (item.failed.isEmpty() && item.skipped.isEmpty())
            totalSeconds += item.seconds;

    BatchTally tally (items.size(), totalSeconds);
    Records records (report);
    BatchScheduler scheduler (options.jobs, options.settings);
    const auto fail = [&] (const BatchItem& item, const juce::String& reason)
    {
        tally.failed (shown (item.input), reason);
        records.keep (item, "failed", reason, nullptr);
    };

    size_t next = 0;
    while (true)
    {
        if (stop.requested.load() || records.failure.isNotEmpty())
            scheduler.halt();
        // Start files while there are free jobs; report the ones planned out at once.
        while (! scheduler.isHalted() && next < items.size() && scheduler.hasRoom())
        {
            // Advanced before the outcome is known, so an item that cannot start is reported once
            // and not tried again.
            const auto index = next++;
            const auto& item = items[index];
            if (item.failed.isNotEmpty())
                fail (item, item.failed);
            else if (item.skipped.isNotEmpty())
            {
                tally.skipped (shown (item.input), item.skipped);
                records.keep (item, "skipped", item.skipped, nullptr);
            }
            else
                try
                {
                    scheduler.start (index, jobFor (item, options.settings, report != nullptr), item.output.getParentDirectory());
                }
                catch (const RenderError& e)
                {
                    // One file that cannot start counts as failed and the batch goes on with the
                    // next.
                    fail (item, e.message);
                }
        }
        // Idle alone is not enough to leave: either no items remain or a halt keeps the remaining
        // ones from starting.
        if (scheduler.isIdle() && (next >= items.size() || scheduler.isHalted()))
            break;

        scheduler.prepareAhead (items.size() - next);
        // Wait for a file to finish, drawing the progress a few times a second meanwhile.
        for (auto& finished : scheduler.collect (200))
        {
            const auto& item = items[finished.index];
            if (finished.result)
            {
                tally.rendered (shown (item.input), shown (item.output), *finished.result);
                records.keep (item, "rendered", {}, &*finished.result);
            }
            else if (! scheduler.isHalted())
            {
                // Reached only when not halted: after a halt, files that ended with an error are
                // left out of the failures and count as not finished. One that still completed is
                // recorded as rendered above.
                fail (item, finished.error);
            }
        }
        double partial = 0.0;
        for (const auto& [index, part] : scheduler.progress())
            partial += items[index].seconds * part;
        tally.progress (partial);
    }

    const bool stopped = stop.requested.load();
    if (records.failure.isNotEmpty())
        std::fprintf (stderr, "ziv-olma-render: %s; the batch stopped (the files rendered before are complete)\n", records.failure.toRawUTF8());
    const auto stoppedBy = stopped ? "Stopped by " + stop.reason() + ": " : (records.failure.isNotEmpty() ? juce::String ("Stopped: ") : juce::String());
    // After a halt, whatever was not reported counts as not finished: 10 items with 6 done give 4.
    std::printf ("%s\n", tally.summary (stoppedBy, scheduler.isHalted() ? items.size() - tally.done() : 0, options.shard, options.shards).toRawUTF8());
    std::fflush (stdout);

    // A stop decides the exit status even when files failed as well.
    if (stopped)
        return stop.exitStatus();
    return tally.failures() > 0 || records.failure.isNotEmpty() ? 1 : 0;
}
