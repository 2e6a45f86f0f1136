#pragma once

#include "ShownWindow.h"

#include <juce_graphics/juce_graphics.h>

#include <X11/Xutil.h>

#include <algorithm>

// What a shown window holds, pixel for pixel in the display's pixels, as far as it lies on the
// screen (the X server keeps nothing of the rest); an invalid image when it cannot be read.
inline juce::Image imageOfWindow (Display* display, const ShownWindow& window)
{
    if (window.id == 0)
        return {};
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates (display, window.id, DefaultRootWindow (display), 0, 0, &left, &top, &child);
    const int width = std::min (window.width, DisplayWidth (display, DefaultScreen (display)) - std::max (0, left));
    const int height = std::min (window.height, DisplayHeight (display, DefaultScreen (display)) - std::max (0, top));
    if (width <= 0 || height <= 0)
        return {};
    XImage* x = XGetImage (display, window.id, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
    if (x == nullptr)
        return {};
    juce::Image image (juce::Image::RGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int px = 0; px < width; ++px)
        {
            const auto p = XGetPixel (x, px, y);
            image.setPixelAt (px, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff), (juce::uint8) (p & 0xff)));
        }
    XDestroyImage (x);
    return image;
}
