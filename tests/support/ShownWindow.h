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

template <typename Matches>
ShownWindow findShownWindow (Display* display, Window parent, const Matches& matches)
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
            found = findShownWindow (display, children[i], matches);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}
