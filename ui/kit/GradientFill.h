#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ziv
{
// Composites a two-colour gradient (linear or radial, its points in the image's pixels) over an
// image (RGB or premultiplied ARGB), as filling the rounded rectangle `area` (in the image's
// pixels, edges antialiased) with it would. Several times faster than the framework's fill, for
// the large glows, shades and panels of a kept picture; within a level or two of it.
// Only the pixels `within` change, when it is given.
void compositeGradient (juce::Image&, juce::Rectangle<float> area, float cornerSize, const juce::ColourGradient&,
                        juce::Rectangle<int> within = {});

// The whole pixels that lie entirely inside `area`.
juce::Rectangle<int> largestWholePixelsWithin (juce::Rectangle<float> area);

} // namespace ziv
