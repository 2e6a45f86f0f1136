#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ziv
{
// Runs `draw` with the clip cut down to `area`, and not at all when none of `area` is to be
// painted. A fill of the framework works over the whole of the clip's bounds, and a tick's clip is
// many small pieces spread over a part: cut down to what it covers, a small fill costs as little
// as it should.
template <typename Draw>
void drawWithin (juce::Graphics& g, juce::Rectangle<int> area, Draw&& draw)
{
    if (! g.clipRegionIntersects (area))
        return;
    const juce::Graphics::ScopedSaveState saved (g);
    if (g.reduceClipRegion (area))
        draw();
}
} // namespace ziv
