// The tests' and the window-picture tool's search for a shown window, on the real X display.
#include <gtest/gtest.h>

#include "support/ShownWindow.h"

#include <X11/Xutil.h>

#include <vector>

namespace
{
int errorsSeen = 0;
int countingHandler (Display*, XErrorEvent*)
{
    ++errorsSeen;
    return 0;
}
} // namespace

TEST (ShownWindowSearch, AWindowThatGoesDuringTheWalkEndsNothing)
{
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "no X display";
    // A program's own handler (the default one ends the program on BadWindow), counting here.
    const auto before = XSetErrorHandler (countingHandler);
    errorsSeen = 0;

    // Windows made and destroyed while the walk reads them, as Wine's helper windows come and go.
    std::vector<Window> made;
    for (int i = 0; i < 20; ++i)
        made.push_back (XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0));
    XSync (display, False);
    int asked = 0;
    const auto found = findShownWindow (display, DefaultRootWindow (display), [&] (Display* d, Window w)
    {
        if (asked++ == 0)
            for (auto m : made)
                XDestroyWindow (d, m);
        XTextProperty name {};
        const bool named = XGetWMName (d, w, &name) != 0;  // on a destroyed window: BadWindow
        if (name.value != nullptr)
            XFree (name.value);
        return named && false;
    });
    EXPECT_EQ (found.id, 0u);
    EXPECT_GT (asked, 0);
    XSync (display, False);
    EXPECT_EQ (errorsSeen, 0) << "an error of the walk reached the program's own handler";

    // The program's own handler is back afterwards.
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, made.front(), &attributes);  // destroyed: BadWindow
    XSync (display, False);
    EXPECT_GT (errorsSeen, 0);
    XSetErrorHandler (before);
    XCloseDisplay (display);
}
