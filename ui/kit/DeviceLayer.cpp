#include "DeviceLayer.h"

namespace ziv
{
bool DeviceLayer::Placement::operator== (const Placement& o) const
{
    return scale == o.scale && phaseX == o.phaseX && phaseY == o.phaseY && width == o.width && height == o.height;
}

DeviceLayer::Placement DeviceLayer::placementFor (juce::Graphics& g, const juce::Component& component)
{
    Placement p;
    p.scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // Where the component's origin falls between device pixels: the top-level component is
    // drawn from a whole pixel, scaled by the device's own factor on top of the editor's.
    auto* top = component.getTopLevelComponent();
    const auto origin = top->getLocalPoint (&component, juce::Point<float>());
    const float editorScale = top->getLocalArea (&component, juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f)).getWidth();
    const auto device = origin * (editorScale > 0.0f ? p.scale / editorScale : 1.0f);
    p.phaseX = device.x - std::floor (device.x);
    p.phaseY = device.y - std::floor (device.y);
    p.width = component.getWidth();
    p.height = component.getHeight();
    return p;
}

void DeviceLayer::prepare (const Placement& newPlacement, juce::Image::PixelFormat format)
{
    placement = newPlacement;
    const int width = juce::jmax (1, (int) std::ceil ((float) placement.width * placement.scale + placement.phaseX));
    const int height = juce::jmax (1, (int) std::ceil ((float) placement.height * placement.scale + placement.phaseY));
    if (image.getWidth() == width && image.getHeight() == height && image.getFormat() == format)
        image.clear (image.getBounds());
    else
        image = juce::Image (format, width, height, true);
}

juce::AffineTransform DeviceLayer::getTransform() const noexcept
{
    return juce::AffineTransform::scale (placement.scale).translated (placement.phaseX, placement.phaseY);
}

void DeviceLayer::drawTo (juce::Graphics& g) const
{
    // Whole device pixels: a plain copy, no resampling.
    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);  // an image is drawn at the current colour's opacity
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::translation (-placement.phaseX, -placement.phaseY).scaled (1.0f / placement.scale));
}

namespace
{
// Blends `colour` over a row of pixels at each pixel's opacity, in 8.8 fixed point (the opacities
// quantised as the framework quantises its own). The colour goes from c0 to c1 along `t`.
template <typename Pixel>
void blendRow (juce::uint8* p, const float* alpha, const float* t, int n, const float* c0, const float* c1, bool oneColour)
{
    constexpr bool hasAlpha = std::is_same_v<Pixel, juce::PixelARGB>;
    constexpr int stride = sizeof (Pixel);
    const int b0 = (int) c0[0], g0 = (int) c0[1], r0 = (int) c0[2];
    for (int i = 0; i < n; ++i, p += stride)
    {
        const int a = (int) (alpha[i] * 256.0f + 0.5f);
        if (a <= 0)
            continue;
        const int keep = 256 - a;
        int b = b0, g = g0, r = r0;
        if (! oneColour)
        {
            b = (int) (c0[0] + (c1[0] - c0[0]) * t[i]);
            g = (int) (c0[1] + (c1[1] - c0[1]) * t[i]);
            r = (int) (c0[2] + (c1[2] - c0[2]) * t[i]);
        }
        p[Pixel::indexB] = (juce::uint8) ((b * a + p[Pixel::indexB] * keep + 128) >> 8);
        p[Pixel::indexG] = (juce::uint8) ((g * a + p[Pixel::indexG] * keep + 128) >> 8);
        p[Pixel::indexR] = (juce::uint8) ((r * a + p[Pixel::indexR] * keep + 128) >> 8);
        if constexpr (hasAlpha)
            p[juce::PixelARGB::indexA] = (juce::uint8) ((255 * a + p[juce::PixelARGB::indexA] * keep + 128) >> 8);
    }
}
} // namespace

void compositeRadialGradient (juce::Image& image, juce::Rectangle<float> area, float cornerSize, juce::Point<float> centre, float radius,
                              juce::Colour inner, juce::Colour outer)
{
    const auto pixelArea = area.getSmallestIntegerContainer().getIntersection (image.getBounds());
    const bool hasAlpha = image.getFormat() == juce::Image::ARGB;
    if (pixelArea.isEmpty() || radius <= 0.0f || (inner.isTransparent() && outer.isTransparent())
        || (! hasAlpha && image.getFormat() != juce::Image::RGB))
        return;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    // The colour at each distance, as the framework interpolates a gradient's two colours.
    const float a0 = inner.getFloatAlpha(), a1 = outer.getFloatAlpha();
    const float c0[3] = { inner.getFloatBlue() * 255.0f, inner.getFloatGreen() * 255.0f, inner.getFloatRed() * 255.0f };
    const float c1[3] = { outer.getFloatBlue() * 255.0f, outer.getFloatGreen() * 255.0f, outer.getFloatRed() * 255.0f };
    const bool oneColour = inner.withAlpha (1.0f) == outer.withAlpha (1.0f);
    const float invRadius = 1.0f / radius;
    const bool transparentOutside = outer.isTransparent();

    const float corner = juce::jlimit (0.0f, juce::jmin (area.getWidth(), area.getHeight()) / 2.0f, cornerSize);
    const auto covered = [] (float from, float to, float low, float high)  // how much of [from, to] lies in [low, high]
    { return juce::jlimit (0.0f, 1.0f, juce::jmin (to, high) - juce::jmax (from, low)); };

    // Per row: the gradient's position and the share of each pixel inside the area.
    std::vector<float> along ((size_t) pixelArea.getWidth()), alphas ((size_t) pixelArea.getWidth());

    for (int y = pixelArea.getY(); y < pixelArea.getBottom(); ++y)
    {
        const float rowCover = covered ((float) y, (float) y + 1.0f, area.getY(), area.getBottom());
        const float dy = (float) y - centre.y;
        int first = pixelArea.getX(), last = pixelArea.getRight();
        if (transparentOutside)
        {
            // Only the span inside the gradient's circle changes anything.
            const float reach2 = radius * radius - dy * dy;
            if (reach2 <= 0.0f)
                continue;
            const float reach = std::sqrt (reach2);
            first = juce::jmax (first, (int) std::floor (centre.x - reach));
            last = juce::jmin (last, (int) std::ceil (centre.x + reach) + 1);
        }
        if (first >= last)
            continue;

        // Distances and opacities for the whole span at once: a loop the compiler vectorises.
        const int n = last - first;
        float* t = along.data();
        float* alpha = alphas.data();
        const float x0 = (float) first - centre.x, dy2 = dy * dy;
        for (int i = 0; i < n; ++i)
        {
            const float dx = x0 + (float) i;
            t[i] = juce::jmin (1.0f, std::sqrt (dx * dx + dy2) * invRadius);
        }
        for (int i = 0; i < n; ++i)
            alpha[i] = (a0 + (a1 - a0) * t[i]) * rowCover;

        // Part-covered pixels: the area's left and right edges, and its corners' arcs.
        for (int x : { first, last - 1 })
            alpha[x - first] *= covered ((float) x, (float) x + 1.0f, area.getX(), area.getRight());
        const float py = (float) y + 0.5f;
        if (corner > 0.0f && (py < area.getY() + corner || py > area.getBottom() - corner))
        {
            const float cornerY = py < area.getY() + corner ? area.getY() + corner : area.getBottom() - corner;
            for (int x = first; x < last; ++x)
            {
                const float px = (float) x + 0.5f;
                if (px >= area.getX() + corner && px <= area.getRight() - corner)
                    continue;
                const float cornerX = px < area.getX() + corner ? area.getX() + corner : area.getRight() - corner;
                const float outside = std::hypot (px - cornerX, py - cornerY) - corner;
                alpha[x - first] *= juce::jlimit (0.0f, 1.0f, 0.5f - outside);
            }
        }

        auto* p = pixels.getLinePointer (y) + first * pixels.pixelStride;
        if (hasAlpha)
            blendRow<juce::PixelARGB> (p, alpha, t, n, c0, c1, oneColour);
        else
            blendRow<juce::PixelRGB> (p, alpha, t, n, c0, c1, oneColour);
    }
}
} // namespace ziv
