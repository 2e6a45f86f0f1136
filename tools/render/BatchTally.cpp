/*
 * Keeps the batch's counts and prints its console output: a line per file on stdout and, when
 * errors go to a terminal, a progress bar redrawn in place on stderr. Each outcome prints its line
 * first and then updates the totals that the bar and the closing summary are worked out from. The
 * summary is returned as text for the caller to print.
 */
#include "BatchTally.h"

#include "tools/console/Console.h"

#include <cmath>
#include <cstdio>

namespace
{
// Rounds to whole seconds and treats negative input as 0: 3725.4 gives 1:02:05.
juce::String clock (double seconds)
{
    const auto s = (juce::int64) std::llround (juce::jmax (0.0, seconds));
    return juce::String::formatted ("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}
} // namespace

BatchTally::BatchTally (size_t fileCount, double seconds) : files (fileCount), totalSeconds (seconds), bar (console::errorsGoToTerminal()) {}

double BatchTally::elapsed() const
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
}

void BatchTally::line (const juce::String& text)
{
    // Returns to the line's start and erases the bar, so the text does not land behind it on the
    // same terminal line.
    if (bar)
        std::fprintf (stderr, "\r\033[K");
    std::printf ("%s\n", text.toRawUTF8());
    std::fflush (stdout);
    barShown = false;
}

void BatchTally::rendered (const juce::String& input, const juce::String& output, const RenderedFile& r)
{
    // The bracket opened here stays open while the optional parts are added; it is closed where
    // the line is printed.
    juce::String text = "rendered  " + input + " -> " + output + "  (" + juce::String (r.seconds, 1) + " s, " + r.format.describe();
    // The input's own clipping passed on is not the render's: said apart.
    if (r.clips.byRender() > 0)
        text << ", " << juce::String (r.clips.byRender()) << " samples clipped";
    if (r.clips.atInputFullScale > 0)
        text << ", " << juce::String (r.clips.atInputFullScale) << " samples at full scale as in the input";
    if (r.delivery)
        text << "; " << r.delivery->describe();
    if (r.learned)
        text << "; learned " << learnedValues (*r.learned) << ": " << r.learned->outcomeText();
    if (r.automated)
        text << "; auto " << r.automated->range;
    line (text + ")");
    ++rendered_;
    secondsDone += r.seconds;
    // Silence has no finite loudness, and a single such value would spoil the sum for the whole
    // batch. Files left out here are not counted in the average either.
    if (r.measures && std::isfinite (r.measures->lufsIn) && std::isfinite (r.measures->lufsOut))
    {
        loudnessChange += r.measures->lufsOut - r.measures->lufsIn;
        ++loudnessMeasured;
    }
}

void BatchTally::skipped (const juce::String& input, const juce::String& reason)
{
    line ("skipped   " + input + ": " + reason);
    ++skipped_;
}

void BatchTally::failed (const juce::String& input, const juce::String& reason)
{
    line ("failed    " + input + ": " + reason);
    ++failed_;
}

void BatchTally::progress (double partialSeconds)
{
    if (! bar)
        return;
    const double secondsNow = secondsDone + partialSeconds;
    // With no audio to render the bar counts as full. The clamp also keeps the number of filled
    // cells within 0 to 24, so the padding below cannot go negative.
    const double fraction = totalSeconds > 0 ? juce::jlimit (0.0, 1.0, secondsNow / totalSeconds) : 1.0;
    const int filled = (int) (fraction * 24.0);
    // Assumes the pace so far holds: 30 s elapsed at a quarter done leaves 90 s. Near the start
    // the estimate would be huge or divide by zero, so 0 is shown.
    const double left = fraction > 0.001 ? elapsed() * (1.0 - fraction) / fraction : 0.0;
    std::fprintf (stderr, "\r\033[K[%s%s] %zu/%zu files  %s of %s audio  %s left", std::string ((size_t) filled, '#').c_str(),
                  std::string ((size_t) (24 - filled), ' ').c_str(), done(), files, clock (secondsNow).toRawUTF8(),
                  clock (totalSeconds).toRawUTF8(), clock (left).toRawUTF8());
    std::fflush (stderr);
    barShown = true;
}

juce::String BatchTally::summary (const juce::String& stoppedBy, size_t notFinished, int shard, int shards) const
{
    const double wall = elapsed();
    juce::String text = stoppedBy + "rendered " + juce::String ((int) rendered_) + (rendered_ == 1 ? " file" : " files") + ", skipped "
                      + juce::String ((int) skipped_) + ", failed " + juce::String ((int) failed_);
    if (notFinished > 0)
        text << ", not finished " << juce::String ((int) notFinished);
    // The speed is audio time over wall time: 3600 s of audio in 120 s is 30.0x.
    text << "; " << juce::String (secondsDone / 3600.0, 3) << " hours of audio in " << juce::String (wall, 1) << " s ("
         << juce::String (wall > 0 ? secondsDone / wall : 0.0, 1) << "x real time)";
    if (loudnessMeasured > 0)
    {
        // Each file weighs the same, whatever its length: changes of +2 and -1 LU average to
        // +0.50.
        const double change = loudnessChange / loudnessMeasured;
        text << "; loudness " << (change >= 0 ? "+" : "") << juce::String (change, 2) << " LU on average";
    }
    if (shards > 1)
        text << " (shard " << shard << "/" << shards << ")";
    // Clears a bar still on screen, so the summary the caller prints next starts on an empty line.
    if (bar && barShown)
        std::fprintf (stderr, "\r\033[K");
    return text;
}
