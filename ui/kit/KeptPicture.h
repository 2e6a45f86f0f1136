#pragma once

#include "Canvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

namespace ziv
{
// Where a component lands on the device's pixels when painted through a Graphics.
struct Placement
{
    float scale = 0, phaseX = 0, phaseY = 0;  // device pixels per component unit; the origin's fraction of a pixel
    int parityX = 0, parityY = 0;             // whether the origin's pixel is odd, counted from the window's

    static Placement of (juce::Graphics&, const juce::Component&);

    bool operator== (const Placement&) const noexcept;
    bool operator!= (const Placement& other) const noexcept { return ! operator== (other); }
};

// What a kept picture shows, besides where it lands: the values its drawing reads (settings,
// colours, the theme), compared exactly. Fixed in size: making one never allocates.
class PictureKey
{
public:
    PictureKey& add (double value) noexcept;
    PictureKey& add (juce::Colour colour) noexcept { return add ((double) colour.getARGB()); }

    // The theme and the accent pair: what nearly every picture of the kit shows.
    static PictureKey look() noexcept;

    bool operator== (const PictureKey&) const noexcept;
    bool operator!= (const PictureKey& other) const noexcept { return ! operator== (other); }

private:
    std::array<std::uint64_t, 16> values {};
    size_t count = 0;
    bool overflowed = false;
};

// Paints what lies behind `component` (its parent's own paint, not the parent's other children)
// under `area`, given in the component's coordinates: so that a component drawing this first is
// opaque, and nothing behind it repaints when it does.
void paintBehind (juce::Graphics&, const juce::Component& component, juce::Rectangle<int> area);

// A picture of what a component draws, kept at the device's own pixels: drawn once, then copied
// pixel for pixel (no resampling) until where the component lands or what the picture shows (its
// key) changes. With keeping switched off (for the whole process: tests and benchmarks compare)
// every paint draws afresh, straight through the Graphics: the picture a kept one must match.
class KeptPicture
{
public:
    // Opaque: the drawing covers every pixel of its area, and the picture is copied, not blended;
    // cheaply under any clip. A transparent one is blended as an image drawn, which costs in
    // proportion to the clip's pieces: paint it within an area cut down to what is repainted.
    enum class Coverage { transparent, opaque };

    explicit KeptPicture (Coverage coverage = Coverage::transparent) noexcept : opaque (coverage == Coverage::opaque) {}

    // Paints what `draw` (a function of a Canvas&) draws over `area` of `component` (the whole of it
    // when empty) at `opacity`: copied from the kept picture, which is drawn anew first when the key,
    // the area or the placement changed.
    template <typename Draw>
    void paint (juce::Graphics& g, const juce::Component& component, const PictureKey& key, Draw&& draw,
                juce::Rectangle<int> area = {}, float opacity = 1.0f)
    {
        if (! isKeeping())
        {
            Canvas canvas (g);
            if (opacity >= 1.0f)
                return draw (canvas);
            const juce::Graphics::ScopedSaveState saved (g);
            g.beginTransparencyLayer (opacity);
            draw (canvas);
            g.endTransparencyLayer();
            return;
        }
        if (needsDrawing (Placement::of (g, component), key, area.isEmpty() ? component.getLocalBounds() : area))
        {
            juce::Graphics pictureGraphics (image);
            pictureGraphics.addTransform (toPixels);
            Canvas canvas (pictureGraphics, image, toPixels);
            draw (canvas);
        }
        copyTo (g, opacity);
    }

    static void setKeeping (bool shouldKeep) noexcept;
    static bool isKeeping() noexcept;
    // How often the picture was drawn.
    int getDrawings() const noexcept { return drawings; }

private:
    // Prepares the picture for drawing when something it depends on changed.
    bool needsDrawing (const Placement&, const PictureKey&, juce::Rectangle<int> area);
    void copyTo (juce::Graphics&, float opacity) const;
    void copyAsImage (juce::Graphics&) const;

    static constexpr int copyBand = 24;  // component units

    bool opaque;
    int drawings = 0;
    juce::Image image;
    Placement placement;
    PictureKey shownKey;
    juce::Rectangle<int> shownArea;
    juce::Point<int> origin;           // the picture's first pixel, in device pixels from the component's origin pixel
    juce::AffineTransform toPixels;    // component coordinates to the picture's pixels
};
} // namespace ziv
