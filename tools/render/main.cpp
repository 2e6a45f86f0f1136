// ziv-olma-render: runs audio files through the plug-in's processor block by block, as a host
// would: one file, or a whole library into an output folder, several files at a time.
#include "Batch.h"
#include "BatchReport.h"
#include "Folders.h"
#include "RenderOptions.h"
#include "StopSignals.h"

#include "common/ProductInfo.h"
#include "common/SafeWrite.h"
#include "parameters/ParameterCodec.h"
#include "parameters/Parameters.h"
#include "tools/console/Console.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <set>

namespace
{
// Returned for arguments that don't parse and for a RenderError caught in renderMany or main,
// unless a stop was requested. A file that fails under --learn-only gives 1 instead.
constexpr int exitBadArguments = 2;
// Compared with the length of the input's audio, not with the time the render has taken.
constexpr double progressAfterSeconds = 5.0;


// A bar on a terminal for files longer than a few seconds.
class Progress
{
public:
    explicit Progress (bool shown) : shown (shown) {}

    void update (juce::int64 done, juce::int64 total)
    {
        // An empty input counts as finished, which also avoids a division by zero. The product is
        // taken in 64 bits before dividing, so long files neither overflow nor round down to 0.
        const int percent = total > 0 ? (int) (100 * done / total) : 100;
        // Updates come far more often than the percentage moves, so a repeated value returns
        // before anything is written.
        if (! shown || percent == lastPercent)
            return;
        lastPercent = percent;
        // Each of the 25 cells stands for 4%: at 50% that is 12 filled and 13 blank, and at 100%
        // all 25 are filled.
        const int filled = percent / 4;
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (25 - filled), ' ').c_str(), percent);
        // The carriage return keeps redrawing one line; the newline at the end frees it for later
        // messages. A repeated 100% has already returned above, so it is not printed twice.
        if (percent == 100)
            std::fprintf (stderr, "\n");
        std::fflush (stderr);
    }

private:
    bool shown;
    // No percentage equals -1, so the first update is drawn even at 0%.
    int lastPercent = -1;
};

// --learn-only: a line per input with the proposal as arguments, and what was found; no audio.
int learnOnly (const RenderOptions& options, const StopRequest& stop)
{
    // Learn learns with everything else as a render would set it.
    OlmaProcessor processor;
    applyRenderSettings (processor, options.settings);
    int failed = 0;
    for (const auto& item : planLearnOnly (options.learnInputs))
    {
        if (stop.requested)
            return stop.exitStatus();
        try
        {
            if (item.failed.isNotEmpty())
                throw RenderError { "'" + item.input.getFullPathName() + "': " + item.failed };
            const auto proposal = learnFromFile (item.input, processor.getEngineSettings(), *options.settings.learn);
            std::printf ("%s: %s  # %s\n", item.input.getFullPathName().toRawUTF8(), learnedArguments (proposal).toRawUTF8(),
                         learnedSummary (proposal).toRawUTF8());
        }
        catch (const RenderError& e)
        {
            std::fprintf (stderr, "failed    %s\n", e.message.toRawUTF8());
            ++failed;
        }
        std::fflush (stdout);
    }
    return failed > 0 ? 1 : 0;
}

// The one-file form: a batch of one, planned and rendered as a batch's file is, with a bar on a
// terminal in place of the batch's lines.
void renderOne (const RenderOptions& options, const StopRequest& stop)
{
    const auto item = planOneFile (options.input, options.inputKey, options.output, options.readout);
    // The preset first; renderFile sets the values (which refuse what they cannot be) before it
    // writes anything.
    OlmaProcessor processor;
    applyRenderPreset (processor, options.settings);
    Progress progress (console::errorsGoToTerminal() && item.seconds > progressAfterSeconds);
    renderFile (processor, jobFor (item, options.settings, false), options.settings.blockSize, &stop.requested,
                [&] (juce::int64 done, juce::int64 total) { progress.update (done, total); });
}

int renderMany (const BatchOptions& options, const StopRequest& stop)
{
    // Settings and the output folder are checked before anything starts.
    try
    {
        OlmaProcessor probe;
        applyRenderSettings (probe, options.settings);
        std::unique_ptr<BatchReport> report;
        if (options.report != juce::File())
            report = std::make_unique<BatchReport> (options.report);
        if (! makeFolder (options.outDir))
            throw RenderError { "cannot create the output folder '" + options.outDir.getFullPathName() + "'" };
        auto items = planBatch (options);
        if (items.empty() && options.shards > 1)
        {
            // A small library can leave a share empty: that share's job is done.
            std::printf ("no input falls in shard %d/%d\n", options.shard, options.shards);
            return 0;
        }
        if (items.empty())
            throw RenderError { "no audio file among the inputs (files named " + OutputFormat::inputPattern().replace (";", " ") + ")" };
        // Temporaries left by earlier runs that were killed (a scheduler's SIGKILL) go first.
        std::set<juce::String> folders;
        if (options.report != juce::File())
            folders.insert (options.report.getParentDirectory().getFullPathName());
        for (const auto& item : items)
            folders.insert (item.output.getParentDirectory().getFullPathName());
        for (const auto& folder : folders)
            SafeWrite::removeLeftovers (juce::File (folder));
        return runBatch (options, std::move (items), stop, report.get());
    }
    catch (const RenderError& e)
    {
        std::fprintf (stderr, "ziv-olma-render: %s\n", e.message.toRawUTF8());
        return exitBadArguments;
    }
}
} // namespace

int main (int argc, char** argv)
{
    console::printUtf8ToConsole();
    const auto args = console::commandLineArguments (argc, argv);

    juce::String error;
    const auto options = parseRenderOptions (args, error);
    if (! options)
    {
        std::fprintf (stderr, "ziv-olma-render: %s (see --help)\n", error.toRawUTF8());
        return exitBadArguments;
    }
    if (options->help)
    {
        std::printf ("%s", renderUsage().toRawUTF8());
        return 0;
    }
    if (options->version)
    {
        std::printf ("ziv-olma-render %s\n", product::version);
        return 0;
    }

    // Ctrl-C and a scheduler's SIGTERM or SIGHUP stop between chunks; the temporaries go with the stopped renders.
    auto& stop = installStopSignals();

    // The processor's parameter tree needs the framework's message loop objects.
    juce::ScopedJuceInitialiser_GUI juce;
    if (options->batch)
        return renderMany (*options->batch, stop);
    if (options->settings.learnOnly)
        return learnOnly (*options, stop);

    try
    {
        renderOne (*options, stop);
    }
    catch (const RenderError& e)
    {
        std::fprintf (stderr, "ziv-olma-render: %s\n", (stop.requested ? "stopped by " + stop.reason() : e.message).toRawUTF8());
        return stop.requested ? stop.exitStatus() : exitBadArguments;
    }
    return 0;
}
