#include "GradientFill.h"

#include <cstring>

namespace ziv
{
namespace
{
template <typename Pixel>
inline void writePixel (juce::uint8* p, int b, int g, int r)
{
    p[Pixel::indexB] = (juce::uint8) b;
    p[Pixel::indexG] = (juce::uint8) g;
    p[Pixel::indexR] = (juce::uint8) r;
    if constexpr (std::is_same_v<Pixel, juce::PixelARGB>)
        p[juce::PixelARGB::indexA] = 255;
}

// In 8.8 fixed point: an opacity of 0 keeps the pixel, 256 replaces it.
template <typename Pixel>
inline void blendPixel (juce::uint8* p, int b, int g, int r, int a)
{
    const int keep = 256 - a;
    p[Pixel::indexB] = (juce::uint8) ((b * a + p[Pixel::indexB] * keep + 128) >> 8);
    p[Pixel::indexG] = (juce::uint8) ((g * a + p[Pixel::indexG] * keep + 128) >> 8);
    p[Pixel::indexR] = (juce::uint8) ((r * a + p[Pixel::indexR] * keep + 128) >> 8);
    if constexpr (std::is_same_v<Pixel, juce::PixelARGB>)
        p[juce::PixelARGB::indexA] = (juce::uint8) ((255 * a + p[juce::PixelARGB::indexA] * keep + 128) >> 8);
}

// A pixel at an opacity in 8.8 fixed point: written when opaque, blended otherwise.
template <typename Pixel>
inline void coverPixel (juce::uint8* p, int b, int g, int r, int a)
{
    if (a == 256)
        writePixel<Pixel> (p, b, g, r);
    else
        blendPixel<Pixel> (p, b, g, r, a);
}

// An opacity from 0 to 1 in 8.8 fixed point, quantised as the framework quantises its own.
inline int toOpacity (float alpha)
{
    return (int) (alpha * 256.0f + 0.5f);
}

// An opaque run (a panel's body) of one colour: one pixel written, then copied in doubling blocks.
template <typename Pixel>
inline void fillRun (juce::uint8* p, int count, int b, int g, int r)
{
    if (count <= 0)
        return;
    writePixel<Pixel> (p, b, g, r);
    const size_t total = (size_t) count * sizeof (Pixel);
    for (size_t done = sizeof (Pixel); done < total; done *= 2)
        std::memcpy (p + done, p, juce::jmin (done, total - done));
}

// Blends the gradient's colour over a row of pixels at each pixel's opacity, in 8.8 fixed point
// (the opacities quantised as the framework quantises its own): an opacity of 0 keeps the pixel
// and 256 replaces it. The colour goes from c0 to c1 along `t`. `scratch` holds 4 × n ints.
template <typename Pixel>
void blendRow (juce::uint8* p, const float* alpha, const float* t, int* scratch, int n, const float* c0, const float* c1, bool oneColour)
{
    constexpr int stride = sizeof (Pixel);
    int* a = scratch;
    for (int i = 0; i < n; ++i)
        a[i] = toOpacity (alpha[i]);

    if (oneColour)
    {
        const int b = (int) (c0[0] + 0.5f), g = (int) (c0[1] + 0.5f), r = (int) (c0[2] + 0.5f);
        for (int i = 0; i < n; ++i, p += stride)
        {
            if (a[i] == 256)
            {
                int run = 1;
                while (i + run < n && a[i + run] == 256)
                    ++run;
                fillRun<Pixel> (p, run, b, g, r);
                i += run - 1;
                p += (run - 1) * stride;
                continue;
            }
            blendPixel<Pixel> (p, b, g, r, a[i]);
        }
        return;
    }

    // The colours first, a channel at a time: loops the compiler vectorises.
    int* colours[3] = { scratch + n, scratch + 2 * n, scratch + 3 * n };
    for (int ch = 0; ch < 3; ++ch)
    {
        const float from = c0[ch] + 0.5f, span = c1[ch] - c0[ch];
        for (int i = 0; i < n; ++i)
            colours[ch][i] = (int) (from + span * t[i]);
    }

    for (int i = 0; i < n; ++i, p += stride)
    {
        coverPixel<Pixel> (p, colours[0][i], colours[1][i], colours[2][i], a[i]);
    }
}
// A row of one opaque colour, `n` pixels: the inner ones filled, the two at its ends covered in part.
template <typename Pixel>
void fillOpaqueRow (juce::uint8* p, int n, const float* colour, float firstCover, float lastCover)
{
    const int b = (int) (colour[0] + 0.5f), g = (int) (colour[1] + 0.5f), r = (int) (colour[2] + 0.5f);
    coverPixel<Pixel> (p, b, g, r, toOpacity (firstCover));
    fillRun<Pixel> (p + sizeof (Pixel), n - 2, b, g, r);
    coverPixel<Pixel> (p + (size_t) (n - 1) * sizeof (Pixel), b, g, r, toOpacity (lastCover));
}
} // namespace

juce::Rectangle<int> largestWholePixelsWithin (juce::Rectangle<float> area)
{
    const int left = (int) std::ceil (area.getX()), top = (int) std::ceil (area.getY());
    const int right = (int) std::floor (area.getRight()), bottom = (int) std::floor (area.getBottom());
    return { left, top, juce::jmax (0, right - left), juce::jmax (0, bottom - top) };
}

void compositeGradient (juce::Image& image, juce::Rectangle<float> area, float cornerSize, const juce::ColourGradient& gradient,
                        juce::Rectangle<int> within)
{
    const auto inner = gradient.getColour (0), outer = gradient.getColour (gradient.getNumColours() - 1);
    auto pixelArea = area.getSmallestIntegerContainer().getIntersection (image.getBounds());
    if (! within.isEmpty())
        pixelArea = pixelArea.getIntersection (within);
    const bool hasAlpha = image.getFormat() == juce::Image::ARGB;
    const auto from = gradient.point1, axis = gradient.point2 - gradient.point1;
    const float length2 = axis.x * axis.x + axis.y * axis.y;
    if (pixelArea.isEmpty() || length2 <= 0.0f || (inner.isTransparent() && outer.isTransparent())
        || (! hasAlpha && image.getFormat() != juce::Image::RGB))
        return;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    // The colour along the gradient, as the framework interpolates its two colours.
    const float a0 = inner.getFloatAlpha(), a1 = outer.getFloatAlpha();
    const float c0[3] = { inner.getFloatBlue() * 255.0f, inner.getFloatGreen() * 255.0f, inner.getFloatRed() * 255.0f };
    const float c1[3] = { outer.getFloatBlue() * 255.0f, outer.getFloatGreen() * 255.0f, outer.getFloatRed() * 255.0f };
    const bool oneColour = inner.withAlpha (1.0f) == outer.withAlpha (1.0f);
    const float radius = std::sqrt (length2), invRadius = 1.0f / radius;
    const bool radial = gradient.isRadial;
    const bool transparentOutside = radial && outer.isTransparent();
    const bool opaque = inner.isOpaque() && outer.isOpaque();
    const bool rowOfOneColour = oneColour || (! radial && axis.x == 0.0f);  // a vertical gradient: one colour per row

    const float corner = juce::jlimit (0.0f, juce::jmin (area.getWidth(), area.getHeight()) / 2.0f, cornerSize);
    const auto covered = [] (float lo, float hi, float low, float high)  // how much of [lo, hi] lies in [low, high]
    { return juce::jlimit (0.0f, 1.0f, juce::jmin (hi, high) - juce::jmax (lo, low)); };

    // Per row: the position along the gradient and the opacity of each pixel.
    std::vector<float> along ((size_t) pixelArea.getWidth()), alphas ((size_t) pixelArea.getWidth());
    std::vector<int> scratch ((size_t) pixelArea.getWidth() * 4);  // opacities, then three channels

    for (int y = pixelArea.getY(); y < pixelArea.getBottom(); ++y)
    {
        const float rowCover = covered ((float) y, (float) y + 1.0f, area.getY(), area.getBottom());
        const float dy = (float) y - from.y;
        int first = pixelArea.getX(), last = pixelArea.getRight();
        if (transparentOutside)
        {
            // Only the span inside the gradient's circle changes anything.
            const float reach2 = length2 - dy * dy;
            if (reach2 <= 0.0f)
                continue;
            const float reach = std::sqrt (reach2);
            first = juce::jmax (first, (int) std::floor (from.x - reach));
            last = juce::jmin (last, (int) std::ceil (from.x + reach) + 1);
        }
        if (first >= last)
            continue;

        const float py = (float) y + 0.5f;
        const bool inCornerRows = corner > 0.0f && (py < area.getY() + corner || py > area.getBottom() - corner);
        auto* row = pixels.getLinePointer (y);

        // A whole row of one opaque colour (most of a panel's body): its inner pixels are simply
        // filled; only the two edge pixels, which the area may cover in part, are blended.
        float rowColour[3];
        if (rowOfOneColour)
            for (int ch = 0; ch < 3; ++ch)
                rowColour[ch] = oneColour ? c0[ch] : c0[ch] + (c1[ch] - c0[ch]) * juce::jlimit (0.0f, 1.0f, dy * axis.y / length2);

        if (opaque && rowCover >= 1.0f && ! inCornerRows && rowOfOneColour && last - first > 2)
        {
            const float firstCover = covered ((float) first, (float) first + 1.0f, area.getX(), area.getRight()),
                        lastCover = covered ((float) last - 1.0f, (float) last, area.getX(), area.getRight());
            if (hasAlpha)
                fillOpaqueRow<juce::PixelARGB> (row + first * pixels.pixelStride, last - first, rowColour, firstCover, lastCover);
            else
                fillOpaqueRow<juce::PixelRGB> (row + first * pixels.pixelStride, last - first, rowColour, firstCover, lastCover);
            continue;
        }

        // Positions and opacities for the whole span at once: loops the compiler vectorises.
        const int n = last - first;
        float* t = along.data();
        float* alpha = alphas.data();
        const float x0 = (float) first - from.x;
        if (radial)
        {
            const float dy2 = dy * dy;
            for (int i = 0; i < n; ++i)
            {
                const float dx = x0 + (float) i;
                t[i] = juce::jmin (1.0f, std::sqrt (dx * dx + dy2) * invRadius);
            }
        }
        else
        {
            const float ux = axis.x / length2, rowStart = dy * axis.y / length2;
            for (int i = 0; i < n; ++i)
                t[i] = juce::jlimit (0.0f, 1.0f, rowStart + (x0 + (float) i) * ux);
        }
        for (int i = 0; i < n; ++i)
            alpha[i] = (a0 + (a1 - a0) * t[i]) * rowCover;

        // Part-covered pixels: the area's left and right edges, and its corners' arcs.
        for (int x : { first, last - 1 })
            if (x < area.getX() + 1.0f || x + 1.0f > area.getRight())
                alpha[x - first] *= covered ((float) x, (float) x + 1.0f, area.getX(), area.getRight());
        if (inCornerRows)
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

        auto* p = row + first * pixels.pixelStride;
        const float* from = rowOfOneColour ? rowColour : c0;
        const float* to = rowOfOneColour ? rowColour : c1;
        if (hasAlpha)
            blendRow<juce::PixelARGB> (p, alpha, t, scratch.data(), n, from, to, rowOfOneColour);
        else
            blendRow<juce::PixelRGB> (p, alpha, t, scratch.data(), n, from, to, rowOfOneColour);
    }
}
} // namespace ziv
