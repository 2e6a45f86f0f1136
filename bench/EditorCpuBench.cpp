// What an open editor costs its host: the editor shown in a real window (a display is needed:
// Xvfb), left running on the message loop, and the process's CPU time per second of wall time
// measured at 660, 1100 and 1760 pixels wide, in both themes: idle, with the readout moving as
// audio would move it (a thread stores new values every 10 ms, as the audio thread does), and
// with a host automating Air on every block besides (the same thread sets the parameter, as a
// host's audio thread does). That thread's own CPU time is the host's, not the editor's, and is
// left out.
//
//   xvfb-run -a -s "-screen 0 1920x1200x24" build/bench/olma_editor_cpu_bench [--seconds N] [--runs N] [--before] [--width W] [--live]
//
// Each measurement runs in a process of its own, on the blocking message loop that a host or the
// standalone program runs (the framework's timed loop polls every millisecond, which no host does).
// Each figure is the median of --runs measurements (default 3): the machine is shared and noisy.
//
// --before draws as the editor did before it kept the screen's still layer: everything afresh,
// the whole screen and what lies behind it on every tick.
#include "BenchEnvironment.h"
#include "processor/OlmaProcessor.h"
#include "ui/editor/OlmaEditor.h"
#include "ui/kit/KeptPicture.h"
#include "ui/design/Palette.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{
enum class Activity { idle, live, automated };
const char* const activityNames[] = { "idle", "live", "automated" };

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

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

// One measurement, in this process: the editor in a window on the message loop, a settling time,
// then the CPU share over `seconds`. Stops the message loop when done.
struct Measurement : juce::Timer
{
    Measurement (int width, bool light, Activity activity, bool before, double secondsToMeasure)
        : seconds (secondsToMeasure), automated (activity == Activity::automated)
    {
        ziv::lightTheme = light;
        editor = std::make_unique<OlmaEditor> (processor, readout);
        editor->setSize (width, juce::roundToInt ((float) width * 700.0f / 1100.0f));
        if (before)
        {
            ziv::KeptPicture::setKeeping (false);
            editor->getContent()->screen.setOpaque (false);
            wholeScreen = std::make_unique<WholeScreenRepaint> (editor->getContent()->screen);
        }

        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);

        if (activity != Activity::idle)
            feeder = std::thread ([this] { feed(); });
        startTimer (1500);  // settle: the window maps, the layers are drawn
    }

    ~Measurement() override
    {
        running = false;
        if (feeder.joinable())
            feeder.join();
        wholeScreen.reset();
        window.clearContentComponent();
    }

    void feed()
    {
                for (int i = 0; running.load(); ++i)
        {
            const float t = (float) i * 0.01f;
            readout.airGainDb.store (6.0f + 4.0f * std::sin (t * 2.1f));
            readout.levelDb.store (-32.0f + 18.0f * std::sin (t * 3.3f) + 6.0f * std::sin (t * 17.0f));
            readout.guardThresholdDb.store (-62.0f + 3.0f * std::sin (t * 0.4f));
            if (automated)  // a sweep over the whole range every two seconds, a new value every block
                air->setValueNotifyingHost (0.5f + 0.5f * std::sin (t * juce::MathConstants<float>::pi));
            feederCpu.store (threadCpuSeconds());
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    void timerCallback() override
    {
        const double cpu = processCpuSeconds() - feederCpu.load();
        const double wall = juce::Time::getMillisecondCounterHiRes() * 0.001;
        if (! started)
        {
            started = true;
            cpu0 = cpu;
            wall0 = wall;
            startTimer ((int) (seconds * 1000.0));
            return;
        }
        stopTimer();
        share = (cpu - cpu0) / (wall - wall0);
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    double seconds;
    bool automated;
    OlmaProcessor processor;
    EngineReadout readout;  // what the screen shows, moved here as audio would move it
    juce::RangedAudioParameter* air = processor.parameters.getParameter ("air");
    std::unique_ptr<OlmaEditor> editor;
    std::unique_ptr<WholeScreenRepaint> wholeScreen;
    juce::DocumentWindow window { "ZIV-OLMA", juce::Colours::black, 0 };
    std::atomic<bool> running { true };
    std::atomic<double> feederCpu { 0.0 };
    std::thread feeder;
    bool started = false;
    double cpu0 = 0.0, wall0 = 0.0, share = -1.0;
};

double measureHere (int width, bool light, Activity activity, bool before, double seconds)
{
    BenchEnvironment environment ("ziv-olma-cpu-bench");
    double share = -1.0;
    {
        Measurement measurement (width, light, activity, before, seconds);
        juce::MessageManager::getInstance()->runDispatchLoop();
        share = measurement.share;
    }
    return share;
}

// Runs one measurement in a fresh process of this program and reads its figure back.
double measureInChild (int width, bool light, Activity activity, bool before, double seconds)
{
    juce::StringArray args { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(), "--measure",
                             juce::String (width), light ? "light" : "dark", activityNames[(int) activity], before ? "before" : "now",
                             juce::String (seconds) };
    juce::ChildProcess child;
    if (! child.start (args, juce::ChildProcess::wantStdOut))
        return -1.0;
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (10000);
    const auto line = output.fromLastOccurrenceOf ("share ", false, false);
    return line.isEmpty() ? -1.0 : line.getDoubleValue();
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 5.0;
    int runs = 3;
    bool before = false;
    int onlyWidth = 0;  // for profiling one size
    bool liveOnly = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg (argv[i]);
        if (arg == "--measure" && i + 5 < argc)
        {
            const std::string activity (argv[i + 3]);
            const double share = measureHere (std::atoi (argv[i + 1]), std::string (argv[i + 2]) == "light",
                                              activity == "automated" ? Activity::automated : activity == "live" ? Activity::live : Activity::idle,
                                              std::string (argv[i + 4]) == "before", std::atof (argv[i + 5]));
            std::printf ("share %.6f\n", share);
            return share < 0.0 ? 1 : 0;
        }
        if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atof (argv[++i]);
        else if (arg == "--runs" && i + 1 < argc)
            runs = juce::jmax (1, std::atoi (argv[++i]));
        else if (arg == "--before")
            before = true;
        else if (arg == "--width" && i + 1 < argc)
            onlyWidth = std::atoi (argv[++i]);
        else if (arg == "--live")
            liveOnly = true;
    }

    const auto median = [&] (int width, bool light, Activity activity)
    {
        std::vector<double> shares;
        for (int run = 0; run < runs; ++run)
            shares.push_back (measureInChild (width, light, activity, before, seconds));
        std::sort (shares.begin(), shares.end());
        return shares[shares.size() / 2];
    };

    std::printf ("share of one core, median of %d runs of %.0f s%s\n", runs, seconds, before ? " (drawn as before the kept layer)" : "");
    std::printf ("%-6s %-6s %8s %8s %10s\n", "width", "theme", "idle", "live", "automated");
    for (int width : { 660, 1100, 1760 })
    {
        if (onlyWidth != 0 && width != onlyWidth)
            continue;
        for (bool light : { false, true })
        {
            const double idle = liveOnly ? 0.0 : median (width, light, Activity::idle);
            const double live = median (width, light, Activity::live);
            const double automated = liveOnly ? 0.0 : median (width, light, Activity::automated);
            if (idle < 0.0 || live < 0.0 || automated < 0.0)
            {
                std::fprintf (stderr, "a measurement failed (is a display running? try xvfb-run)\n");
                return 1;
            }
            std::printf ("%-6d %-6s %7.1f%% %7.1f%% %9.1f%%\n", width, light ? "light" : "dark", idle * 100.0, live * 100.0,
                         automated * 100.0);
            std::fflush (stdout);
        }
    }
    return 0;
}
