/*
 * Decides what is to be rendered before any audio is: inputs become sources, and sources become
 * items carrying an output path, a key and either the input's duration, rate and channels or a
 * reason not to render. In a batch a bad input marks its own item and the others go on, while the
 * one-file plan throws a RenderError. The key made here later gives the dither seed, and the
 * output's path gives the shard, so both depend on names and not on the order or the machine.
 * jobFor then turns a planned item and the settings into the render's job.
 */
#include "RenderPlan.h"

namespace
{

struct Source
{
    juce::File file, root;  // root: the folder it was found in (the tree kept under outDir), or none
    // Seeds the dither: the path under the root for a file found in a folder, or the argument as
    // typed for a file named directly.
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
            // Backslashes become slashes so the key is the same on Windows: "a/take.wav" under the
            // given folder, wherever that folder lies.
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
            // A missing input has no output path to hash, so its name stands in. Exactly one shard
            // of the N then reports it, not all of them.
            if (inShard (path.getFileName(), options.shard, options.shards))
                failures.push_back (missing);
        }
    }
    return sources;
}

} // namespace

// FNV-1a over the UTF-8 bytes, with no seed of the process or platform in it: machines sharing a
// library must agree on it. A change here would move files between shards and alter the dither.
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
    // The remainder runs from 0 to shards - 1 and shards from 1: with 4 shards, remainder 0
    // belongs to shard 1 and remainder 3 to shard 4.
    return (int) (h % (juce::uint64) shards) == shard - 1;
}

juce::Array<juce::File> audioFilesIn (const juce::File& folder, bool recursive)
{
    static const auto pattern = OutputFormat::inputPattern();
    auto found = folder.findChildFiles (juce::File::findFiles, recursive, pattern);
    // The file system promises no order. Sorting makes the plan repeatable, including which of two
    // inputs with the same output is kept.
    found.sort();
    return found;
}

// Added after the full name, so "take.wav" and "take.flac" get "take.wav.csv" and "take.flac.csv"
// and do not collide.
juce::File readoutFileFor (const juce::File& output) { return output.getSiblingFile (output.getFileName() + ".csv"); }
juce::File plotFileFor (const juce::File& output) { return output.getSiblingFile (output.getFileName() + ".png"); }

std::vector<BatchItem> planBatch (const BatchOptions& options)
{
    if (options.outDir.existsAsFile())
        throw RenderError { "the output folder '" + options.outDir.getFullPathName() + "' is a file" };

    std::vector<BatchItem> items;
    // Missing inputs go straight into items, so they come ahead of the planned ones.
    const auto sources = collectSources (options, items);
    std::vector<juce::File> planned;

    for (const auto& source : sources)
    {
        BatchItem item;
        item.input = source.file;
        item.key = source.key;
        // Keeps the tree: "a/take.wav" under a given folder goes to "a" under outDir, and a file
        // named directly goes to outDir itself.
        const auto folder = source.root == juce::File()
                              ? options.outDir
                              : options.outDir.getChildFile (source.file.getParentDirectory().getRelativePathFrom (source.root));
        // The output's name from names alone: its container is the one --format gives or the one
        // the input's name says (the folder walk takes no other names).
        item.container = options.format ? options.format->container : OutputFormat::containerOf (source.file).value_or (OutputFormat::Container::wav);
        item.format = options.format;
        OutputFormat named;
        named.container = item.container;
        item.output = folder.getChildFile (source.file.getFileNameWithoutExtension() + options.suffix + named.extensionFor (source.file));
        // Dropped before the checks and before the header is opened, so a shard spends nothing on
        // the others' files. Two inputs with the same output path hash alike and meet in one
        // shard, where the clash below is still seen.
        if (! inShard (item.output.getRelativePathFrom (options.outDir).replaceCharacter ('\\', '/'), options.shard, options.shards))
            continue;

        // The order matters: landing on the input or on another output fails even with
        // --overwrite, and a failed item is not also marked skipped. Without --overwrite, an
        // existing CSV or PNG is enough to skip the item, and the first one found is named.
        if (sameFile (item.output, item.input))
            item.failed = "the output would land on its own input (give another --out-dir or a --suffix)";
        else if (std::any_of (planned.begin(), planned.end(), [&] (const juce::File& f) { return sameFile (f, item.output); }))
            item.failed = "another input of this batch renders to '" + item.output.getFullPathName() + "'";
        else if (! options.overwrite)
            for (const auto& target : { item.output, options.readout ? readoutFileFor (item.output) : juce::File(),
                                        options.plot ? plotFileFor (item.output) : juce::File() })
                if (target != juce::File() && target.exists() && item.skipped.isEmpty())
                    item.skipped = "'" + target.getFullPathName() + "' exists (--overwrite replaces it)";

        if (options.readout)
            item.readout = readoutFileFor (item.output);
        if (options.plot)
            item.plot = plotFileFor (item.output);
        if (item.failed.isEmpty() && item.skipped.isEmpty())
        {
            // Only items still to be rendered claim their output. The claim comes before the
            // header is read, so an unreadable input keeps its name and a later input with the
            // same output is refused.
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


// The upper half of the hash, with the lowest bit set so that the seed is never 0.
juce::uint32 ditherSeedFor (const juce::String& key) { return (juce::uint32) (keyHash (key) >> 32) | 1u; }

// Carries over what belongs to the file and its delivery. The preset and the block size are not
// copied, so a caller has to take them from the settings.
FileRender jobFor (const BatchItem& item, const RenderSettings& settings, bool measure)
{
    FileRender job;
    job.input = item.input;
    job.output = item.output;
    job.readout = item.readout;
    job.plot = item.plot;
    job.format = item.format;
    job.container = item.container;
    job.ditherSeed = ditherSeedFor (item.key);
    job.measure = measure;
    job.bitrateKbps = settings.bitrateKbps;
    job.learn = settings.learn;
    job.autoLearn = settings.autoLearn;
    job.sets = settings.sets;
    job.keepMetadata = settings.keepMetadata;
    job.loudness = settings.loudness;
    job.seedGuard = settings.seedGuard;
    return job;
}

// Nothing is skipped here and an existing output is no failure. Names, format, codec and folders
// are checked first, so the input is opened only once those have passed.
BatchItem planOneFile (const juce::File& input, const juce::String& key, const juce::File& output, const juce::File& readout)
{
    if (sameFile (input, output))
        throw RenderError { "the output would overwrite the input '" + input.getFullPathName() + "'" };
    if (readout != juce::File() && (sameFile (readout, input) || sameFile (readout, output)))
        throw RenderError { "the readout file must differ from the input and the output" };

    const auto format = OutputFormat::forExtension (output.getFileExtension());
    if (! format)
        throw RenderError { "unsupported output format '" + output.getFileExtension() + "' (use " + OutputFormat::outputExtensions() + ")" };
    if (const auto why = format->lackedCodec())
        throw RenderError { *why };
    // Folders are required, not created; an empty readout means none was asked for and is passed
    // over.
    for (const auto& target : { output, readout })
        if (target != juce::File() && ! target.getParentDirectory().isDirectory())
            throw RenderError { "the folder of '" + target.getFullPathName() + "' does not exist" };

    BatchItem item;
    item.input = input;
    item.output = output;
    item.readout = readout;
    item.key = key;
    item.format = format;
    item.container = format->container;
    const auto header = readInputHeader (input);
    item.seconds = header.seconds;
    item.sampleRate = header.sampleRate;
    item.channels = header.channels;
    return item;
}

std::vector<BatchItem> planLearnOnly (const juce::StringArray& inputs)
{
    BatchOptions options;
    options.inputs = inputs;
    std::vector<BatchItem> items;
    // collectSources runs to its end before the first pass of the loop, so the failures it adds to
    // items come first. The items get no output and no header data.
    for (const auto& source : collectSources (options, items))
    {
        BatchItem item;
        item.input = source.file;
        item.key = source.key;
        items.push_back (item);
    }
    return items;
}
