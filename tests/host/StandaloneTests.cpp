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
