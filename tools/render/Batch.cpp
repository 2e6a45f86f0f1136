#include "Batch.h"

#include "BatchReport.h"
#include "BatchScheduler.h"
#include "BatchTally.h"

#include <cstdio>

namespace
{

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
            for (const auto& f : audioFilesIn (path, options.recursive))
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

juce::Array<juce::File> audioFilesIn (const juce::File& folder, bool recursive)
{
    static const auto pattern = OutputFormat::inputPattern();
    auto found = folder.findChildFiles (juce::File::findFiles, recursive, pattern);
    found.sort();
    return found;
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
        // the input's name says (the folder walk takes no other names).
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
        if (report == nullptr || failure.isNotEmpty())
            return;
        ReportRecord rec;
        rec.input = shown (item.input);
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
        }
        try
        {
            report->add (rec);
        }
        catch (const RenderError& e)
        {
            failure = e.message;
        }
    }

    juce::String failure;

private:
    BatchReport* report;
};

FileRender jobFor (const BatchOptions& options, const BatchItem& item, bool measure)
{
    FileRender job;
    job.input = item.input;
    job.output = item.output;
    job.format = options.format;
    job.container = item.container;
    // Seeded by the input itself: a file renders the same alone, in any batch or in any shard.
    job.ditherSeed = (juce::uint32) (keyHash (item.key) >> 32) | 1u;
    job.measure = measure;
    job.bitrateKbps = options.settings.bitrateKbps;
    job.learn = options.settings.learn;
    job.sets = options.settings.sets;
    job.keepMetadata = options.settings.keepMetadata;
    job.loudness = options.settings.loudness;
    job.seedGuard = options.settings.seedGuard;
    if (options.readout)
        job.readout = readoutFileFor (item.output);
    if (options.plot)
        job.plot = plotFileFor (item.output);
    return job;
}
} // namespace

int runBatch (const BatchOptions& options, std::vector<BatchItem> items, const StopRequest& stop, BatchReport* report)
{
    double totalSeconds = 0;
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
                    scheduler.start (index, jobFor (options, item, report != nullptr), item.output.getParentDirectory());
                }
                catch (const RenderError& e)
                {
                    fail (item, e.message);
                }
        }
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
    std::printf ("%s\n", tally.summary (stoppedBy, scheduler.isHalted() ? items.size() - tally.done() : 0, options.shard, options.shards).toRawUTF8());
    std::fflush (stdout);

    if (stopped)
        return stop.exitStatus();
    return tally.failures() > 0 || records.failure.isNotEmpty() ? 1 : 0;
}
