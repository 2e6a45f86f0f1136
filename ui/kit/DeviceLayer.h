#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ziv
{
// A picture of a component's still parts at the device's own pixels, drawn once and then copied
// to the screen pixel for pixel until where or how large the component is drawn changes.
class DeviceLayer
{
public:
    // Where a component lands on the device's pixels when painted through a Graphics.
    struct Placement
    {
        float scale = 0, phaseX = 0, phaseY = 0;  // device pixels per component unit; the origin's fraction of a pixel
        int width = 0, height = 0;                // the component's size

        bool operator== (const Placement&) const;
        bool operator!= (const Placement& other) const { return ! operator== (other); }
    };

    static Placement placementFor (juce::Graphics&, const juce::Component&);

    // Sizes the picture for `placement`, cleared unless the drawing will cover every pixel
    // anyway; draw into it through getTransform().
    void prepare (const Placement&, juce::Image::PixelFormat, bool drawingCoversEveryPixel = false);
    // From the component's coordinates to the picture's pixels.
    juce::AffineTransform getTransform() const noexcept;
    // Copies the picture to where the component is drawn.
    void drawTo (juce::Graphics&) const;
    // Copies a picture kept beside this one, lying at `origin` in this one's pixels, over `area`
    // of the component: only the device pixels that the area touches, at `opacity`.
    void drawPart (juce::Graphics&, const juce::Image& part, juce::Point<int> origin, juce::Rectangle<int> area,
                   float opacity = 1.0f) const;

    // Straight into the picture's pixels, everything given in the component's coordinates: fills
    // the rounded rectangle with the gradient (see compositeGradient), but for the whole pixels
    // inside `hidden` (areas that something opaque will cover).
    void fillGradient (juce::Rectangle<float> area, float cornerSize, juce::ColourGradient gradient,
                       std::initializer_list<juce::Rectangle<float>> hidden = {});

    bool isNull() const noexcept { return image.isNull(); }
    const Placement& getPlacement() const noexcept { return placement; }

    juce::Image image;

private:
    Placement placement;
};

// Composites a two-colour gradient (linear or radial, its points in the image's pixels) over an
// image (RGB or premultiplied ARGB), as filling the rounded rectangle `area` (in the image's
// pixels, edges antialiased) with it would. Several times faster than the framework's fill, for
// the large glows, shades and panels of a kept layer; within a level or two of it.
// Only the pixels `within` change, when it is given.
void compositeGradient (juce::Image&, juce::Rectangle<float> area, float cornerSize, const juce::ColourGradient&,
                        juce::Rectangle<int> within = {});

// The whole pixels that lie entirely inside `area`.
juce::Rectangle<int> largestWholePixelsWithin (juce::Rectangle<float> area);

} // namespace ziv
