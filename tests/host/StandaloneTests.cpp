// Starts the built ZIV-OLMA standalone program on the (virtual) display, as a user would.
#include "support/TempDocuments.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
struct FoundWindow
{
    Window id = 0;
    int width = 0, height = 0;
};

FoundWindow findWindow (Display* display, Window parent, const char* name)
{
    Window root, parentOut, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, parent, &root, &parentOut, &children, &count) == 0)
        return {};
    FoundWindow found;
    for (unsigned int i = 0; i < count && found.id == 0; ++i)
    {
        XClassHint hint {};
        XWindowAttributes attributes {};
        if (XGetClassHint (display, children[i], &hint) != 0)
        {
            if (hint.res_name != nullptr && std::string (hint.res_name) == name
                && XGetWindowAttributes (display, children[i], &attributes) && attributes.map_state == IsViewable)
                found = { children[i], attributes.width, attributes.height };
            XFree (hint.res_name);
            XFree (hint.res_class);
        }
        if (found.id == 0)
            found = findWindow (display, children[i], name);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

// A checksum of the window's pixels.
juce::int64 snapshot (Display* display, const FoundWindow& window)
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
    FoundWindow window;
    for (int attempt = 0; attempt < 100 && window.id == 0; ++attempt)
    {
        juce::Thread::sleep (100);
        window = findWindow (display, DefaultRootWindow (display), "ZIV-OLMA");
    }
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
juce::String findProgram (const juce::String& name)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (const auto f = juce::File (folder).getChildFile (name); f.existsAsFile())
            return f.getFullPathName();
    return {};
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

    // A private dummy server, so no sound card and no other JACK user is involved.
    const auto server = "ziv-olma-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    juce::ChildProcess jack;
    ASSERT_TRUE (jack.start (juce::StringArray { "/usr/bin/env", "JACK_NO_AUDIO_RESERVATION=1", jackd, "--no-realtime",
                                                 "-n", server, "-d", "dummy", "-r", "48000", "-p", "256" }));
    bool serverUp = false;
    for (int attempt = 0; attempt < 50 && ! serverUp; ++attempt)
    {
        juce::Thread::sleep (100);
        serverUp = jackPorts (jackLsp, server).contains ("system:playback_1");
    }
    ASSERT_TRUE (serverUp) << "the dummy JACK server did not start";

    // The audio settings as the standalone saves them, with JACK chosen.
    documents.getChildFile (".config/ZIV-OLMA.settings")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"audioSetup\">\n"
                          "    <DEVICESETUP deviceType=\"JACK\"/>\n  </VALUE>\n</PROPERTIES>\n");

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
    jack.kill();

    for (const char* port : { "ZIV-OLMA:in_1", "ZIV-OLMA:in_2", "ZIV-OLMA:out_1", "ZIV-OLMA:out_2" })
        EXPECT_TRUE (ports.contains (port)) << port << " is not among the server's ports:\n" << ports;
}
