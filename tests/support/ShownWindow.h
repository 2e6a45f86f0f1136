#pragma once

#include <X11/Xlib.h>

// A window shown on the X display (mapped and viewable), found by walking the window tree depth
// first from `parent` for the first one that `matches (display, window)`; none (id 0) when no
// shown window matches.
struct ShownWindow
{
    Window id = 0;
    int width = 0, height = 0;
};

// Windows come and go while the tree is walked (Wine makes and destroys helper windows as it
// starts): for as long as this lives, an X error (BadWindow on a window just gone) makes the call
// that met it fail, as for a window that is not there, instead of ending the program.
class XErrorsAsFailures
{
public:
    explicit XErrorsAsFailures (Display* d) : display (d)
    {
        XSync (display, False);
        previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    }

    ~XErrorsAsFailures()
    {
        XSync (display, False);  // the walk's last errors reach this handler, not the previous one
        XSetErrorHandler (previous);
    }

private:
    Display* display;
    XErrorHandler previous = nullptr;
};

namespace shownWindowDetail
{
template <typename Matches>
ShownWindow walk (Display* display, Window parent, const Matches& matches)
{
    Window root, parentOut, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, parent, &root, &parentOut, &children, &count) == 0)
        return {};
    ShownWindow found;
    for (unsigned int i = 0; i < count && found.id == 0; ++i)
    {
        XWindowAttributes attributes {};
        if (matches (display, children[i]) && XGetWindowAttributes (display, children[i], &attributes) && attributes.map_state == IsViewable)
            found = { children[i], attributes.width, attributes.height };
        else
            found = walk (display, children[i], matches);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}
} // namespace shownWindowDetail

template <typename Matches>
ShownWindow findShownWindow (Display* display, Window parent, const Matches& matches)
{
    const XErrorsAsFailures vanishing (display);
    return shownWindowDetail::walk (display, parent, matches);
}
