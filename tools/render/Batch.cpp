#include "Batch.h"

#include "BatchReport.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace
{
const juce::String audioPattern ("*.wav;*.wave;*.aif;*.aiff;*.flac");

struct Source
{
    juce::File file, root;  // root: the folder it was found in (the tree kept under outDir), or none
    juce::String key;
};

std::vector<Source> collectSources (const BatchOptions& options, std::vector<BatchItem>& failures)
{
    std::vector<Source> sources;
    for (const auto& given : options.inputs)
    {
        const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (given);
        if (path.isDirectory())
        {
            auto found = path.findChildFiles (juce::File::findFiles, options.recursive, audioPattern);
            found.sort();
            for (const auto& f : found)
                sources.push_back ({ f, path, f.getRelativePathFrom (path).replaceCharacter ('\\', '/') });
        }
        else if (path.existsAsFile())
        {
            sources.push_back ({ path, {}, given });
        }
        else
        {
            BatchItem missing;
            missing.input = path;
            missing.failed = "no such file or folder";
            if (inShard (path.getFileName(), options.shard, options.shards))
                failures.push_back (missing);
        }
    }
    return sources;
}

juce::String clock (double seconds)
{
    const auto s = (juce::int64) std::llround (juce::jmax (0.0, seconds));
    return juce::String::formatted ("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}

// What the user sees: a line per file, a progress bar on a terminal, a summary at the end.
class Reporter
{
public:
    Reporter (size_t files, double totalSeconds) : files (files), totalSeconds (totalSeconds), bar (isatty (STDERR_FILENO) != 0) {}

    void line (const juce::String& text)
    {
        if (bar)
            std::fprintf (stderr, "\r\033[K");
        std::printf ("%s\n", text.toRawUTF8());
        std::fflush (stdout);
        barShown = false;
    }

    void progress (size_t done, double secondsDone, double elapsed)
    {
        if (! bar)
            return;
        const double fraction = totalSeconds > 0 ? juce::jlimit (0.0, 1.0, secondsDone / totalSeconds) : 1.0;
        const int filled = (int) (fraction * 24.0);
        const double left = fraction > 0.001 ? elapsed * (1.0 - fraction) / fraction : 0.0;
        std::fprintf (stderr, "\r\033[K[%s%s] %zu/%zu files  %s of %s audio  %s left",
                      std::string ((size_t) filled, '#').c_str(), std::string ((size_t) (24 - filled), ' ').c_str(), done, files,
                      clock (secondsDone).toRawUTF8(), clock (totalSeconds).toRawUTF8(), clock (left).toRawUTF8());
        std::fflush (stderr);
        barShown = true;
    }

    void finish()
    {
        if (bar && barShown)
            std::fprintf (stderr, "\r\033[K");
    }

private:
    size_t files;
    double totalSeconds;
    bool bar, barShown = false;
};
} // namespace

juce::uint64 keyHash (const juce::String& key)
{
    juce::uint64 hash = 14695981039346656037ull;
    for (auto* p = key.toRawUTF8(); *p != 0; ++p)
    {
        hash ^= (juce::uint8) *p;
        hash *= 1099511628211ull;
    }
    return hash;
}

bool inShard (const juce::String& key, int shard, int shards)
{
    if (shards <= 1)
        return true;
    // The hash's bits mixed (splitmix64's finaliser) before the remainder: FNV-1a's low bits follow
    // a name's last bytes, and names that differ only there ("take1", "take2") split unevenly.
    auto h = keyHash (key);
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
    h ^= h >> 31;
    return (int) (h % (juce::uint64) shards) == shard - 1;
}

juce::File readoutFileFor (const juce::File& output) { return output.getSiblingFile (output.getFileName() + ".csv"); }
juce::File plotFileFor (const juce::File& output) { return output.getSiblingFile (output.getFileName() + ".png"); }

std::vector<BatchItem> planBatch (const BatchOptions& options)
{
    if (options.outDir.existsAsFile())
        throw RenderError { "the output folder '" + options.outDir.getFullPathName() + "' is a file" };

    std::vector<BatchItem> items;
    const auto sources = collectSources (options, items);
    std::vector<juce::File> planned;

    for (const auto& source : sources)
    {
        BatchItem item;
        item.input = source.file;
        item.key = source.key;
        const auto folder = source.root == juce::File()
                              ? options.outDir
                              : options.outDir.getChildFile (source.file.getParentDirectory().getRelativePathFrom (source.root));
        // The output's name from names alone: its container is the one --format gives or the one
        // the input's name says (audioPattern takes no other names).
        item.container = options.format ? options.format->container : OutputFormat::containerOf (source.file).value_or (OutputFormat::Container::wav);
        OutputFormat named;
        named.container = item.container;
        item.output = folder.getChildFile (source.file.getFileNameWithoutExtension() + options.suffix + named.extensionFor (source.file));
        if (! inShard (item.output.getRelativePathFrom (options.outDir).replaceCharacter ('\\', '/'), options.shard, options.shards))
            continue;

        if (sameFile (item.output, item.input))
            item.failed = "the output would land on its own input (give another --out-dir or a --suffix)";
        else if (std::any_of (planned.begin(), planned.end(), [&] (const juce::File& f) { return sameFile (f, item.output); }))
            item.failed = "another input of this batch renders to '" + item.output.getFullPathName() + "'";
        else if (! options.overwrite)
            for (const auto& target : { item.output, options.readout ? readoutFileFor (item.output) : juce::File(),
                                        options.plot ? plotFileFor (item.output) : juce::File() })
                if (target != juce::File() && target.exists() && item.skipped.isEmpty())
                    item.skipped = "'" + target.getFullPathName() + "' exists (--overwrite replaces it)";

        if (item.failed.isEmpty() && item.skipped.isEmpty())
        {
            planned.push_back (item.output);
            try
            {
                const auto header = readInputHeader (source.file);
                item.seconds = header.seconds;
                item.sampleRate = header.sampleRate;
                item.channels = header.channels;
            }
            catch (const RenderError& e)
            {
                item.failed = e.message;
            }
        }
        items.push_back (item);
    }
    return items;
}

int runBatch (const BatchOptions& options, std::vector<BatchItem> items, const StopRequest& stop, BatchReport* records)
{
    double totalSeconds = 0;
    for (const auto& item : items)
        if (item.failed.isEmpty() && item.skipped.isEmpty())
            totalSeconds += item.seconds;

    Reporter report (items.size(), totalSeconds);
    double loudnessChange = 0.0;
    int loudnessMeasured = 0;
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count(); };

    // A file rendering on a thread of its own. The thread is always joined: a failure anywhere in
    // this function (the report's disk is full) stops the renders and waits for them first.
    struct Slot
    {
        ~Slot()
        {
            if (thread.joinable())
                thread.join();
        }
        std::thread thread;
        std::unique_ptr<OlmaProcessor> processor;
        size_t index = 0;
        std::atomic<juce::int64> samplesDone { 0 }, samplesTotal { 1 };
        bool finished = false;
        std::optional<RenderedFile> result;
        juce::String error;
    };

    std::mutex mutex;
    std::condition_variable changed;
    // What the renders obey: a stop asked for from outside (a signal), or a report that can no longer be written.
    std::atomic<bool> halted { false };
    juce::String reportFailure;
    std::vector<std::unique_ptr<Slot>> running;
    struct HaltOnExit
    {
        std::atomic<bool>& halted;
        ~HaltOnExit() { halted = true; }
    } haltOnExit { halted };
    std::vector<std::unique_ptr<OlmaProcessor>> spares;  // made while the jobs render, so a free job starts at once
    const auto makeProcessor = [&options]
    {
        auto p = std::make_unique<OlmaProcessor>();
        applyRenderSettings (*p, options.settings);
        return p;
    };
    size_t next = 0, done = 0, rendered = 0, skipped = 0, failed = 0;
    double secondsDone = 0;

    const auto relative = [] (const juce::File& f)
    {
        const auto here = juce::File::getCurrentWorkingDirectory();
        return f.isAChildOf (here) ? f.getRelativePathFrom (here) : f.getFullPathName();
    };
    const auto record = [&] (const BatchItem& item, const char* status, const juce::String& reason, const RenderedFile* r)
    {
        if (records == nullptr)
            return;
        ReportRecord rec;
        rec.input = relative (item.input);
        rec.output = r != nullptr ? relative (item.output) : juce::String();
        rec.status = status;
        rec.reason = reason;
        rec.seconds = r != nullptr ? r->seconds : item.seconds;
        rec.sampleRate = r != nullptr ? r->sampleRate : item.sampleRate;
        rec.channels = r != nullptr ? r->channels : item.channels;
        if (r != nullptr)
        {
            rec.clipped = r->clipped;
            rec.measures = r->measures;
            if (r->measures && std::isfinite (r->measures->lufsIn) && std::isfinite (r->measures->lufsOut))
            {
                loudnessChange += r->measures->lufsOut - r->measures->lufsIn;
                ++loudnessMeasured;
            }
        }
        if (reportFailure.isNotEmpty())
            return;
        try
        {
            records->add (rec);
        }
        catch (const RenderError& e)
        {
            // A record that cannot be kept stops the batch: what is rendered from now on would go unrecorded.
            reportFailure = e.message;
            halted = true;
        }
    };

    while (true)
    {
        if (stop.requested.load())
            halted = true;
        // Start files while there are free jobs; report the ones planned out at once.
        while (! halted.load() && next < items.size() && running.size() < (size_t) options.jobs)
        {
            auto& item = items[next];
            const size_t index = next++;
            if (item.failed.isNotEmpty() || item.skipped.isNotEmpty())
            {
                const bool isFailure = item.failed.isNotEmpty();
                report.line (juce::String (isFailure ? "failed    " : "skipped   ") + relative (item.input) + ": "
                             + (isFailure ? item.failed : item.skipped));
                record (item, isFailure ? "failed" : "skipped", isFailure ? item.failed : item.skipped, nullptr);
                ++(isFailure ? failed : skipped);
                ++done;
                continue;
            }

            // Each file gets its own processor, made and set here on the main thread.
            auto slot = std::make_unique<Slot>();
            slot->index = index;
            try
            {
                if (spares.empty())
                    slot->processor = makeProcessor();
                else
                {
                    slot->processor = std::move (spares.back());
                    spares.pop_back();
                }
                if (! item.output.getParentDirectory().createDirectory())
                    throw RenderError { "cannot create the folder '" + item.output.getParentDirectory().getFullPathName() + "'" };
            }
            catch (const RenderError& e)
            {
                report.line ("failed    " + relative (item.input) + ": " + e.message);
                record (item, "failed", e.message, nullptr);
                ++failed;
                ++done;
                continue;
            }

            FileRender job;
            job.input = item.input;
            job.output = item.output;
            job.format = options.format;
            job.container = item.container;
            // Seeded by the input itself: a file renders the same alone, in any batch or in any shard.
            job.ditherSeed = (juce::uint32) (keyHash (item.key) >> 32) | 1u;
            job.measure = records != nullptr;
            if (options.readout)
                job.readout = readoutFileFor (item.output);
            if (options.plot)
                job.plot = plotFileFor (item.output);

            auto* s = slot.get();
            s->thread = std::thread ([s, job, &options, &halted, &mutex, &changed]
            {
                std::optional<RenderedFile> result;
                juce::String error;
                try
                {
                    result = renderFile (*s->processor, job, options.settings.blockSize, &halted,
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
                const std::lock_guard<std::mutex> lock (mutex);
                s->result = result;
                s->error = error;
                s->finished = true;
                changed.notify_all();
            });
            running.push_back (std::move (slot));
        }

        if (running.empty() && (next >= items.size() || halted.load()))
            break;

        // Ready the processors for the next files while these render.
        try
        {
            while (spares.size() < juce::jmin ((size_t) options.jobs, items.size() - next) && ! halted.load())
                spares.push_back (makeProcessor());
        }
        catch (const RenderError&) {}  // reported when the file that needs one is started

        // Wait for a file to finish, drawing the progress a few times a second meanwhile.
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait_for (lock, std::chrono::milliseconds (200),
                          [&] { return std::any_of (running.begin(), running.end(), [] (const auto& s) { return s->finished; }); });
        lock.unlock();

        for (auto it = running.begin(); it != running.end();)
        {
            auto& slot = **it;
            {
                const std::lock_guard<std::mutex> guard (mutex);
                if (! slot.finished)
                {
                    ++it;
                    continue;
                }
            }
            slot.thread.join();
            slot.processor.reset();  // made on this thread, destroyed on it
            const auto& item = items[slot.index];
            if (slot.result)
            {
                const auto& r = *slot.result;
                juce::String text = "rendered  " + relative (item.input) + " -> " + relative (item.output) + "  ("
                                  + juce::String (r.seconds, 1) + " s, " + r.format.describe();
                if (r.clipped > 0)
                    text << ", " << juce::String (r.clipped) << " samples clipped";
                report.line (text + ")");
                record (item, "rendered", {}, &r);
                ++rendered;
                ++done;
                secondsDone += r.seconds;
            }
            else if (! halted.load())
            {
                report.line ("failed    " + relative (item.input) + ": " + slot.error);
                record (item, "failed", slot.error, nullptr);
                ++failed;
                ++done;
            }
            it = running.erase (it);
        }

        double partial = secondsDone;
        for (const auto& slot : running)
            partial += items[slot->index].seconds * (double) slot->samplesDone.load() / (double) slot->samplesTotal.load();
        report.progress (done, partial, elapsed());
    }
    report.finish();

    const double wall = elapsed();
    const double hours = secondsDone / 3600.0;
    const bool stopped = stop.requested.load();
    if (reportFailure.isNotEmpty())
        std::fprintf (stderr, "ziv-olma-render: %s; the batch stopped (the files rendered before are complete)\n", reportFailure.toRawUTF8());
    juce::String summary = juce::String (stopped ? "Stopped by " + stop.reason() + ": " : (reportFailure.isNotEmpty() ? "Stopped: " : ""))
                         + "rendered " + juce::String ((int) rendered) + (rendered == 1 ? " file" : " files") + ", skipped "
                         + juce::String ((int) skipped) + ", failed " + juce::String ((int) failed);
    if (halted.load() && done < items.size())
        summary << ", not finished " << juce::String ((int) (items.size() - done));
    summary << "; " << juce::String (hours, 3) << " hours of audio in " << juce::String (wall, 1) << " s ("
            << juce::String (wall > 0 ? secondsDone / wall : 0.0, 1) << "x real time)";
    if (loudnessMeasured > 0)
    {
        const double change = loudnessChange / loudnessMeasured;
        summary << "; loudness " << (change >= 0 ? "+" : "") << juce::String (change, 2) << " LU on average";
    }
    if (options.shards > 1)
        summary << " (shard " << options.shard << "/" << options.shards << ")";
    std::printf ("%s\n", summary.toRawUTF8());
    std::fflush (stdout);

    if (stopped)
        return stop.exitStatus();
    return failed > 0 || reportFailure.isNotEmpty() ? 1 : 0;
}
