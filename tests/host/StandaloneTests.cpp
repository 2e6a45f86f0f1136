// Starts the built ZIV-OLMA standalone program on the (virtual) display, as a user would.
#include "support/TempDocuments.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// It includes X11, whose macros clash with the test framework's names: so after it.
#include "support/ShownWindow.h"

#include <csignal>
#include <optional>
#include <tuple>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// The standalone program's class name, as the framework sets it.
bool isTheProgram (Display* display, Window window)
{
    XClassHint hint {};
    if (XGetClassHint (display, window, &hint) == 0)
        return false;
    const bool is = hint.res_name != nullptr && std::string (hint.res_name) == "ZIV-OLMA";
    XFree (hint.res_name);
    XFree (hint.res_class);
    return is;
}

// The program's window once it is shown on `display` (waiting up to 10 s), or none.
ShownWindow awaitWindow (Display* display)
{
    ShownWindow window;
    for (int attempt = 0; attempt < 100 && window.id == 0; ++attempt)
    {
        juce::Thread::sleep (100);
        window = findShownWindow (display, DefaultRootWindow (display), isTheProgram);
    }
    return window;
}

// A checksum of the window's pixels.
juce::int64 snapshot (Display* display, const ShownWindow& window)
{
    XImage* image = XGetImage (display, window.id, 0, 0, (unsigned int) window.width, (unsigned int) window.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    juce::int64 sum = 0;
    for (int y = 0; y < window.height; y += 2)
        for (int x = 0; x < window.width; x += 2)
            sum = sum * 31 + (juce::int64) XGetPixel (image, x, y);
    XDestroyImage (image);
    return sum;
}

using Standalone = TempDocuments;
} // namespace

TEST_F (Standalone, OpensAtTheSavedSizeAndAnimates)
{
    kitFolder().createDirectory();
    kitFolder().getChildFile ("window_ZIV-OLMA.txt").replaceWithText ("1320");

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { "/usr/bin/env", "ZIV_OLMA_DOCUMENTS=" + documents.getFullPathName(),
                                                "HOME=" + documents.getFullPathName(), OLMA_STANDALONE_PATH },
                            juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));

    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto window = awaitWindow (display);
    ASSERT_NE (window.id, 0u) << "no ZIV-OLMA window appeared: " << (app.isRunning() ? "running" : app.readAllProcessOutput());
    EXPECT_TRUE (app.isRunning());

    // The editor is 1320 × 840 (scale 1.2); the window adds its border, title bar and the
    // wrapper's notice bar.
    EXPECT_GE (window.width, 1320);
    EXPECT_LE (window.width, 1330);
    EXPECT_GE (window.height, 840);
    EXPECT_LE (window.height, 920);

    juce::Thread::sleep (500);
    const auto first = snapshot (display, window);
    juce::Thread::sleep (400);
    const auto second = snapshot (display, window);
    EXPECT_NE (first, second) << "the screen did not animate";

    XCloseDisplay (display);
    app.kill();
    // Opening did not rewrite the size file.
    EXPECT_EQ (kitFolder().getChildFile ("window_ZIV-OLMA.txt").loadFileAsString(), "1320");
}

namespace
{
// Starts `args` (the program found on the PATH) with its output and errors to /dev/null: its
// process, or 0 when it did not start.
pid_t spawnQuietly (std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init (&quiet);
    posix_spawn_file_actions_addopen (&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp (&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy (&quiet);
    return pid;
}

// A virtual screen of its own, of a given size, for one test (Xvfb picks a free display number).
class PrivateScreen
{
public:
    PrivateScreen (int width, int height, int dpi = 0)
    {
        int fds[2];
        if (pipe (fds) != 0)
            return;
        const std::string size = std::to_string (width) + "x" + std::to_string (height) + "x24";
        std::vector<std::string> args { "Xvfb", "-displayfd", std::to_string (fds[1]), "-screen", "0", size, "-nolisten", "tcp" };
        if (dpi > 0)
            args.insert (args.end(), { "-dpi", std::to_string (dpi) });
        pid = spawnQuietly (args);
        close (fds[1]);
        // Xvfb writes its display number once it takes connections.
        char number[16] {};
        if (pid > 0 && read (fds[0], number, sizeof (number) - 1) > 0)
            name = ":" + juce::String (number).trim();
        close (fds[0]);
    }

    ~PrivateScreen()
    {
        if (pid <= 0)
            return;
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
    }

    juce::String name;  // ":N", empty when no server started

private:
    pid_t pid = 0;
};
} // namespace

TEST_F (Standalone, ARememberedLargeSizeFitsASmallScreen)
{
    // A width chosen on a large monitor, then the program started on a laptop's 1366 x 768 screen.
    kitFolder().createDirectory();
    const auto sizeFile = kitFolder().getChildFile ("window_ZIV-OLMA.txt");
    sizeFile.replaceWithText ("1760");
    PrivateScreen screen (1366, 768);
    ASSERT_TRUE (screen.name.isNotEmpty()) << "Xvfb did not start";

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { "/usr/bin/env", "DISPLAY=" + screen.name, "ZIV_OLMA_DOCUMENTS=" + documents.getFullPathName(),
                                                "HOME=" + documents.getFullPathName(), OLMA_STANDALONE_PATH },
                            juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    Display* display = XOpenDisplay (screen.name.toRawUTF8());
    ASSERT_NE (display, nullptr);
    const auto window = awaitWindow (display);
    ASSERT_NE (window.id, 0u) << "no ZIV-OLMA window appeared: " << (app.isRunning() ? "running" : app.readAllProcessOutput());
    juce::Thread::sleep (300);  // where the window settles

    // The whole window on the screen (its close button and the grip too), the editor in proportion.
    XWindowAttributes attributes {};
    ASSERT_TRUE (XGetWindowAttributes (display, window.id, &attributes));
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates (display, window.id, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    EXPECT_GE (x, 0);
    EXPECT_GE (y, 0);
    EXPECT_LE (x + attributes.width, 1366);
    EXPECT_LE (y + attributes.height, 768);
    EXPECT_GE (attributes.width, 1000) << "shrunk further than the screen needs";
    XCloseDisplay (display);
    app.kill();
    // The choice made on the large monitor stays for when it is back.
    EXPECT_EQ (sizeFile.loadFileAsString(), "1760");
}

namespace
{
juce::String findProgram (const juce::String& name)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (const auto f = juce::File (folder).getChildFile (name); f.existsAsFile())
            return f.getFullPathName();
    return {};
}

// A JACK server of its own for one test, stopped with SIGTERM so that it leaves the shared
// registry as it found it (a killed server stays registered, and JACK allows only a few).
class PrivateJackServer
{
public:
    PrivateJackServer (const juce::String& jackd, const juce::String& name) : serverName (name)
    {
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        pid = spawnQuietly ({ jackd.toStdString(), "--no-realtime", "-n", name.toStdString(), "-d", "dummy", "-r", "48000", "-p", "256" });
    }

    ~PrivateJackServer()
    {
        if (pid <= 0)
            return;
        kill (pid, SIGTERM);
        for (int attempt = 0; attempt < 100 && waitpid (pid, nullptr, WNOHANG) == 0; ++attempt)
            juce::Thread::sleep (50);
        if (waitpid (pid, nullptr, WNOHANG) == 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        // The semaphores of clients that were killed stay behind: they are this server's, and go with it.
        for (const auto& f : juce::File ("/dev/shm").findChildFiles (juce::File::findFiles, false, "jack*" + serverName + "*"))
            f.deleteFile();
    }

    bool started() const noexcept { return pid > 0; }

private:
    juce::String serverName;
    pid_t pid = 0;
};

// The audio settings as the standalone program saves them, with JACK chosen and no device named
// (in `documents`, the program's home).
bool chooseJack (const juce::File& documents)
{
    const auto settings = documents.getChildFile (".config/ZIV-OLMA.settings");
    return settings.getParentDirectory().createDirectory()
        && settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"audioSetup\">\n"
                                     "    <DEVICESETUP deviceType=\"JACK\"/>\n  </VALUE>\n</PROPERTIES>\n");
}

// The window named `title` once it is shown on `display` (waiting up to 10 s), or none.
ShownWindow awaitTitled (Display* display, const std::string& title)
{
    const auto named = [&title] (Display* d, Window w)
    {
        // The framework sets the name as UTF-8 text, which XFetchName does not return.
        XTextProperty name {};
        if (XGetWMName (d, w, &name) == 0 || name.value == nullptr)
            return false;
        const bool is = title == std::string (reinterpret_cast<const char*> (name.value), name.nitems);
        XFree (name.value);
        return is;
    };
    ShownWindow window;
    for (int attempt = 0; attempt < 100 && window.id == 0; ++attempt)
    {
        juce::Thread::sleep (100);
        window = findShownWindow (display, DefaultRootWindow (display), named);
    }
    return window;
}

// The ports that the JACK server named `server` lists.
juce::String jackPorts (const juce::String& jackLsp, const juce::String& server)
{
    juce::ChildProcess lsp;
    if (! lsp.start (juce::StringArray { "/usr/bin/env", "JACK_DEFAULT_SERVER=" + server, jackLsp }))
        return {};
    return lsp.readAllProcessOutput();
}
} // namespace

TEST_F (Standalone, PlaysThroughJackWhenItIsChosen)
{
    const auto jackd = findProgram ("jackd"), jackLsp = findProgram ("jack_lsp");
    if (jackd.isEmpty() || jackLsp.isEmpty())
        GTEST_SKIP() << "no JACK server here (Debian's jackd2)";

    // A private dummy server, so no sound card and no other JACK user is involved. Its name is
    // always the same: JACK keeps a few server slots for the whole machine and reclaims a slot
    // only for a server of the same name, so a run that was killed never uses one up for good.
    const juce::String server ("ziv-olma-test");
    PrivateJackServer jack (jackd, server);
    ASSERT_TRUE (jack.started());
    bool serverUp = false;
    for (int attempt = 0; attempt < 50 && ! serverUp; ++attempt)
    {
        juce::Thread::sleep (100);
        serverUp = jackPorts (jackLsp, server).contains ("system:playback_1");
    }
    ASSERT_TRUE (serverUp) << "the dummy JACK server did not start";

    // The audio settings as the standalone saves them, with JACK chosen and no device named.
    ASSERT_TRUE (chooseJack (documents));

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { "/usr/bin/env", "ZIV_OLMA_DOCUMENTS=" + documents.getFullPathName(),
                                                "HOME=" + documents.getFullPathName(), "JACK_DEFAULT_SERVER=" + server,
                                                OLMA_STANDALONE_PATH },
                            juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    juce::String ports;
    for (int attempt = 0; attempt < 100 && ! ports.contains ("ZIV-OLMA:out_2"); ++attempt)
    {
        juce::Thread::sleep (100);
        ports = jackPorts (jackLsp, server);
    }
    app.kill();

    for (const char* port : { "ZIV-OLMA:in_1", "ZIV-OLMA:in_2", "ZIV-OLMA:out_1", "ZIV-OLMA:out_2" })
        EXPECT_TRUE (ports.contains (port)) << port << " is not among the server's ports:\n" << ports;
}

TEST_F (Standalone, SaysSoWhenJackIsChosenAndNoServerRuns)
{
    PrivateScreen screen (1366, 768);
    ASSERT_TRUE (screen.name.isNotEmpty()) << "Xvfb did not start";
    ASSERT_TRUE (chooseJack (documents));

    // A server name no server has: JACK is chosen, and nothing of it runs.
    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { "/usr/bin/env", "DISPLAY=" + screen.name, "ZIV_OLMA_DOCUMENTS=" + documents.getFullPathName(),
                                                "HOME=" + documents.getFullPathName(), "JACK_DEFAULT_SERVER=ziv-olma-none",
                                                OLMA_STANDALONE_PATH },
                            juce::ChildProcess::wantStdErr));
    Display* display = XOpenDisplay (screen.name.toRawUTF8());
    ASSERT_NE (display, nullptr);
    const auto notice = awaitTitled (display, "ZIV-OLMA: JACK is not playing");
    XCloseDisplay (display);
    EXPECT_NE (notice.id, 0u) << "the window did not say that JACK is not playing";
    EXPECT_TRUE (app.isRunning());
    app.kill();
    EXPECT_TRUE (app.readAllProcessOutput().contains ("JACK is chosen, but no JACK server is running"));
    // The choice stays the user's: the next start with a server running plays through JACK.
    EXPECT_TRUE (documents.getChildFile (".config/ZIV-OLMA.settings").loadFileAsString().contains ("deviceType=\"JACK\""));
}

TEST_F (Standalone, AnswersVersionWithoutADisplay)
{
    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { "/usr/bin/env", "-u", "DISPLAY", "HOME=" + documents.getFullPathName(), OLMA_STANDALONE_PATH, "--version" }));
    const auto output = app.readAllProcessOutput();
    EXPECT_TRUE (app.waitForProcessToFinish (10000));
    EXPECT_EQ (app.getExitCode(), 0u);
    EXPECT_EQ (output, juce::String ("ZIV-OLMA ") + OLMA_VERSION + "\n");
}

namespace
{
// An XSETTINGS daemon on `display` publishing a window scaling factor, as a desktop's settings
// daemon does; stopped with the test.
class ScalingSettings
{
public:
    ScalingSettings (const juce::String& display, const juce::File& folder, int factor)
    {
        const auto config = folder.getChildFile ("xsettingsd.conf");
        config.replaceWithText ("Gdk/WindowScalingFactor " + juce::String (factor) + "\n");
        pid = spawnQuietly ({ "/usr/bin/env", "DISPLAY=" + display.toStdString(), "xsettingsd", "-c", config.getFullPathName().toStdString() });
    }

    ~ScalingSettings()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
    }

    bool started() const noexcept { return pid > 0; }

private:
    pid_t pid = 0;
};
} // namespace

TEST_F (Standalone, FollowsTheDesktopsScale)
{
    if (findProgram ("xsettingsd").isEmpty())
        GTEST_SKIP() << "no XSETTINGS daemon here (Debian's xsettingsd)";
    kitFolder().createDirectory();
    kitFolder().getChildFile ("window_ZIV-OLMA.txt").replaceWithText ("1320");

    // The window's physical size on a 4K screen: with the desktop's scaling factor `factor`
    // published (0: none), on an X server of `dpi` dots per inch.
    const auto openedWidth = [this] (int factor, int dpi)
    {
        PrivateScreen screen (3840, 2160, dpi);
        if (screen.name.isEmpty())
            return -1;
        std::optional<ScalingSettings> settings;
        if (factor > 0)
        {
            settings.emplace (screen.name, documents, factor);
            juce::Thread::sleep (300);  // where the daemon takes its selection
        }
        juce::ChildProcess app;
        if (! app.start (juce::StringArray { "/usr/bin/env", "DISPLAY=" + screen.name, "ZIV_OLMA_DOCUMENTS=" + documents.getFullPathName(),
                                             "HOME=" + documents.getFullPathName(), OLMA_STANDALONE_PATH }))
            return -1;
        Display* display = XOpenDisplay (screen.name.toRawUTF8());
        const auto window = display != nullptr ? awaitWindow (display) : ShownWindow {};
        if (display != nullptr)
            XCloseDisplay (display);
        app.kill();
        return window.width;
    };

    const int plain = openedWidth (1, 96);
    ASSERT_GT (plain, 1320) << "the editor and its window's border";
    EXPECT_LT (plain, 1420);
    for (const auto& [factor, dpi, what] : { std::tuple { 2, 96, "XSETTINGS at 2" }, std::tuple { 0, 192, "an X server at 192 dpi" } })
        EXPECT_NEAR (openedWidth (factor, dpi), 2 * plain, 4) << what << ": the window is drawn at twice the size";
    // The remembered width is the editor's own, not the screen's pixels.
    EXPECT_EQ (kitFolder().getChildFile ("window_ZIV-OLMA.txt").loadFileAsString(), "1320");
}
