// Pictures of a program's window on the X display, and how far two such pictures differ in layout:
// the standalone program as Linux draws it against the same program drawn under Wine.
//   olma-window-picture capture TITLE OUT.png [SECONDS]  waits (default 20 s) for a shown window
//                                                         titled TITLE, lets it settle, saves it
//   olma-window-picture compare A.png B.png              the same size, and no region that
//                                                         differs beyond fonts rendered differently
// Exit 0 on success (compare: the layouts match), 1 when not, 2 for bad arguments.
#include <juce_graphics/juce_graphics.h>

#include "support/WindowImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// A compared block is this many pixels square: wide enough that glyphs of one size rendered by
// two font engines average to the same colour, narrow enough that a control out of place shows.
constexpr int blockSize = 12;
// A block whose mean colour is further off than this (0..255 a channel) differs.
constexpr int blockTolerance = 16;
// The largest group of touching differing blocks allowed: the title drawn a little narrower under
// Wine makes 14, one knob left out 37.
constexpr int largestGroupAllowed = 24;

// The window's title: _NET_WM_NAME, else WM_NAME (which the framework on Linux sets as UTF-8, and
// Wine as Latin-1 text), read as UTF-8; titles compared here are ASCII.
juce::String titleOf (Display* display, Window window)
{
    for (const char* property : { "_NET_WM_NAME", "WM_NAME" })
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        juce::String title;
        if (XGetWindowProperty (display, window, XInternAtom (display, property, False), 0, 1024, False, AnyPropertyType,
                                &type, &format, &count, &after, &data) == Success
            && data != nullptr && format == 8)
            title = juce::String::fromUTF8 ((const char*) data, (int) count);
        if (data != nullptr)
            XFree (data);
        if (title.isNotEmpty())
            return title;
    }
    return {};
}

// A shown window titled `title`, big enough to be a program's main window, or none.
ShownWindow findTitled (Display* display, const juce::String& title)
{
    return findShownWindow (display, DefaultRootWindow (display), [&title] (Display* d, Window w)
    {
        XWindowAttributes attributes {};
        return titleOf (d, w) == title && XGetWindowAttributes (d, w, &attributes) && attributes.width > 100 && attributes.height > 100;
    });
}


int capture (const juce::String& title, const juce::File& out, double seconds)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "olma-window-picture: no X display\n");
        return 1;
    }
    ShownWindow window;
    for (int waited = 0; window.id == 0 && waited < (int) (seconds * 10); ++waited)
    {
        juce::Thread::sleep (100);
        window = findTitled (display, title);
    }
    if (window.id == 0)
    {
        std::fprintf (stderr, "olma-window-picture: no window titled '%s' within %.0f s\n", title.toRawUTF8(), seconds);
        XCloseDisplay (display);
        return 1;
    }
    juce::Thread::sleep (3000);  // its first frames drawn and the intro animation done
    window = findTitled (display, title);
    const auto image = window.id != 0 ? imageOfWindow (display, window) : juce::Image();
    XCloseDisplay (display);
    juce::FileOutputStream stream (out);
    if (! image.isValid() || ! stream.openedOk() || ! stream.setPosition (0) || ! stream.truncate().wasOk()
        || ! juce::PNGImageFormat().writeImageToStream (image, stream))
    {
        std::fprintf (stderr, "olma-window-picture: could not save the window to %s\n", out.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf ("%dx%d\n", image.getWidth(), image.getHeight());
    return 0;
}

juce::Colour blockMean (const juce::Image& image, int bx, int by)
{
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = by * blockSize; y < std::min ((by + 1) * blockSize, image.getHeight()); ++y)
        for (int x = bx * blockSize; x < std::min ((bx + 1) * blockSize, image.getWidth()); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
            ++n;
        }
    return juce::Colour ((juce::uint8) std::lround (r / n), (juce::uint8) std::lround (g / n), (juce::uint8) std::lround (b / n));
}

// The largest group of differing blocks that touch (sides or corners): glyphs drawn a little wider
// make small groups along a line of text; a control missing or moved makes one large group.
int largestGroup (std::vector<bool> differs, int columns, int rows)
{
    int largest = 0;
    std::vector<int> stack;
    for (int start = 0; start < columns * rows; ++start)
    {
        if (! differs[(size_t) start])
            continue;
        int size = 0;
        differs[(size_t) start] = false;
        stack.assign (1, start);
        while (! stack.empty())
        {
            const int at = stack.back();
            stack.pop_back();
            ++size;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int x = at % columns + dx, y = at / columns + dy;
                    if (x >= 0 && x < columns && y >= 0 && y < rows && differs[(size_t) (y * columns + x)])
                    {
                        differs[(size_t) (y * columns + x)] = false;
                        stack.push_back (y * columns + x);
                    }
                }
        }
        largest = std::max (largest, size);
    }
    return largest;
}

int compare (const juce::File& a, const juce::File& b)
{
    const auto first = juce::ImageFileFormat::loadFrom (a), second = juce::ImageFileFormat::loadFrom (b);
    if (! first.isValid() || ! second.isValid())
    {
        std::fprintf (stderr, "olma-window-picture: cannot read %s\n", (first.isValid() ? b : a).getFullPathName().toRawUTF8());
        return 1;
    }
    if (first.getBounds() != second.getBounds())
    {
        std::printf ("sizes differ: %dx%d and %dx%d\n", first.getWidth(), first.getHeight(), second.getWidth(), second.getHeight());
        return 1;
    }
    const int columns = (first.getWidth() + blockSize - 1) / blockSize, rows = (first.getHeight() + blockSize - 1) / blockSize;
    std::vector<bool> differs ((size_t) (columns * rows));
    int differing = 0;
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx)
        {
            const auto p = blockMean (first, bx, by), q = blockMean (second, bx, by);
            const int d = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
            differs[(size_t) (by * columns + bx)] = d > blockTolerance;
            differing += d > blockTolerance;
        }
    const int group = largestGroup (differs, columns, rows);
    std::printf ("%dx%d, %d of %d blocks of %d px differ (%.1f %%), the largest group of them %d blocks\n", first.getWidth(), first.getHeight(),
                 differing, columns * rows, blockSize, 100.0 * differing / (columns * rows), group);
    return group <= largestGroupAllowed ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const juce::String verb = argc > 1 ? argv[1] : "";
    if (verb == "capture" && (argc == 4 || argc == 5))
        return capture (juce::String::fromUTF8 (argv[2]), juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]),
                        argc == 5 ? std::atof (argv[4]) : 20.0);
    if (verb == "compare" && argc == 4)
        return compare (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]), juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
    std::fprintf (stderr, "usage: olma-window-picture capture TITLE OUT.png [SECONDS] | compare A.png B.png\n");
    return 2;
}
