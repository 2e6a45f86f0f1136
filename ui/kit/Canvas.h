#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ziv
{
// What a part draws on: the Graphics, and, when the drawing goes into a kept picture, that
// picture's pixels for the kit's fast gradient fill.
class Canvas
{
public:
    explicit Canvas (juce::Graphics& graphics) noexcept : g (graphics) {}
    Canvas (juce::Graphics& graphics, juce::Image& pictureToFill, juce::AffineTransform toPicturePixels) noexcept
        : g (graphics), picture (&pictureToFill), toPixels (toPicturePixels)
    {
    }

    // Fills the rounded rectangle with a two-colour gradient. Into a kept picture's pixels it goes
    // straight (compositeGradient), leaving out the whole pixels inside `hidden`, areas that
    // something opaque drawn later covers; otherwise through the framework, the picture the fast
    // fill stays within a level or two of.
    void fillGradient (juce::Rectangle<float> area, float cornerSize, juce::ColourGradient gradient,
                       std::initializer_list<juce::Rectangle<float>> hidden = {});

    juce::Graphics& g;

private:
    juce::Image* picture = nullptr;
    juce::AffineTransform toPixels;
};
} // namespace ziv
