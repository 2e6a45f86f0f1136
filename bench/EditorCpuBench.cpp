// What an open editor costs its host: the editor shown in a real window (a display is needed:
// Xvfb), left running on the message loop, and the process's CPU time per second of wall time
// measured at 660, 1100 and 1760 pixels wide, in both themes, idle and with the readout moving
// as audio would move it (a thread stores new values every 10 ms, as the audio thread does).
//
//   xvfb-run -a -s "-screen 0 1920x1200x24" build/bench/olma_editor_cpu_bench [--seconds N] [--runs N] [--before]
//
// Each figure is the median of --runs measurements (default 3): the machine is shared and noisy.
//
// --before draws as the editor did before it kept the screen's still layer: everything afresh,
// the whole screen and what lies behind it on every tick.
#include "BenchEnvironment.h"
#include "processor/OlmaProcessor.h"
#include "ui/editor/OlmaEditor.h"
#include "ui/kit/Palette.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <thread>
#include <vector>
#include <algorithm>


namespace
{
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1e-6 + (double) usage.ru_stime.tv_sec
         + (double) usage.ru_stime.tv_usec * 1e-6;
}

// Repaints the whole screen with every tick, as the editor did before.
struct WholeScreenRepaint : juce::Timer
{
    explicit WholeScreenRepaint (juce::Component& c) : screen (c) { startTimer (33); }
    void timerCallback() override { screen.repaint(); }
    juce::Component& screen;
};

double measure (int width, bool light, bool live, bool before, double seconds)
{
    ziv::lightTheme = light;
    OlmaProcessor processor;
    auto editor = std::make_unique<OlmaEditor> (processor);
    editor->setSize (width, juce::roundToInt ((float) width * 700.0f / 1100.0f));
    auto& screen = editor->getContent()->screen;
    std::unique_ptr<WholeScreenRepaint> wholeScreen;
    if (before)
    {
        editor->getContent()->setCachingEnabled (false);
        screen.setOpaque (false);
        wholeScreen = std::make_unique<WholeScreenRepaint> (screen);
    }

    juce::DocumentWindow window ("ZIV-OLMA", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (0, 0);
    window.setVisible (true);

    std::atomic<bool> running { true };
    std::thread feeder ([&]
    {
        auto& readout = const_cast<EngineReadout&> (processor.getReadout());
        for (int i = 0; running.load(); ++i)
        {
            if (live)
            {
                const float t = (float) i * 0.01f;
                readout.airGainDb.store (6.0f + 4.0f * std::sin (t * 2.1f));
                readout.levelDb.store (-32.0f + 18.0f * std::sin (t * 3.3f) + 6.0f * std::sin (t * 17.0f));
                readout.guardThresholdDb.store (-62.0f + 3.0f * std::sin (t * 0.4f));
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    });

    auto* mm = juce::MessageManager::getInstance();
    mm->runDispatchLoopUntil (1500);  // settle: the window maps, the layers are drawn
    const double cpu0 = processCpuSeconds();
    const auto wall0 = juce::Time::getMillisecondCounterHiRes();
    mm->runDispatchLoopUntil ((int) (seconds * 1000.0));
    const double share = (processCpuSeconds() - cpu0) / ((juce::Time::getMillisecondCounterHiRes() - wall0) * 0.001);

    running = false;
    feeder.join();
    wholeScreen.reset();
    window.clearContentComponent();
    editor.reset();
    return share;
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 5.0;
    int runs = 3;
    bool before = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::string (argv[i]) == "--seconds" && i + 1 < argc)
            seconds = std::atof (argv[++i]);
        else if (std::string (argv[i]) == "--runs" && i + 1 < argc)
            runs = juce::jmax (1, std::atoi (argv[++i]));
        else if (std::string (argv[i]) == "--before")
            before = true;
    }

    BenchEnvironment environment ("ziv-olma-cpu-bench");

    const auto median = [&] (int width, bool light, bool live)
    {
        std::vector<double> shares;
        for (int run = 0; run < runs; ++run)
            shares.push_back (measure (width, light, live, before, seconds));
        std::sort (shares.begin(), shares.end());
        return shares[shares.size() / 2];
    };

    std::printf ("share of one core, median of %d runs of %.0f s%s\n", runs, seconds, before ? " (drawn as before the kept layer)" : "");
    std::printf ("%-6s %-6s %8s %8s\n", "width", "theme", "idle", "live");
    for (int width : { 660, 1100, 1760 })
        for (bool light : { false, true })
        {
            const double idle = median (width, light, false);
            const double live = median (width, light, true);
            std::printf ("%-6d %-6s %7.1f%% %7.1f%%\n", width, light ? "light" : "dark", idle * 100.0, live * 100.0);
            std::fflush (stdout);
        }
    return 0;
}
