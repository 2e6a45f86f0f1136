/*
 * Fills a rounded rectangle with a gradient through the Graphics or, given a picture, composites
 * the unhidden pieces straight into its pixels.
 */
#include "Canvas.h"

#include "GradientFill.h"

namespace ziv
{
void Canvas::fillGradient (juce::Rectangle<float> area, float cornerSize, juce::ColourGradient gradient,
                           std::initializer_list<juce::Rectangle<float>> hidden)
{
    if (picture == nullptr)
    {
        if (gradient.getColour (0) == gradient.getColour (gradient.getNumColours() - 1))
            g.setColour (gradient.getColour (0));
        else
            g.setGradientFill (gradient);
        g.fillRoundedRectangle (area, cornerSize);
        return;
    }

    const auto device = area.transformedBy (toPixels);
    gradient.point1 = gradient.point1.transformedBy (toPixels);
    gradient.point2 = gradient.point2.transformedBy (toPixels);
    // The pieces left never overlap, so no translucent pixel is blended twice; with none left,
    // nothing is drawn.
    juce::RectangleList<int> open (device.getSmallestIntegerContainer());
    for (const auto& h : hidden)
        open.subtract (largestWholePixelsWithin (h.transformedBy (toPixels)));
    // The determinant scales areas, so its root scales lengths: doubling both axes gives 4, hence
    // 2.
    const float scale = std::sqrt (std::abs (toPixels.getDeterminant()));
    for (const auto& r : open)
        compositeGradient (*picture, device, cornerSize * scale, gradient, r);
}
} // namespace ziv
