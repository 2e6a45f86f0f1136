#include "KeptPicture.h"

#include "DrawWithin.h"
#include "ui/design/Palette.h"

#include <cstring>

namespace ziv
{
Placement Placement::of (juce::Graphics& g, const juce::Component& component)
{
    Placement p;
    p.scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // Where the component's origin falls between device pixels: the top-level component is
    // drawn from a whole pixel, scaled by the device's own factor on top of the editor's. The
    // editor's scale is measured over a long span: over one unit, rounding would err by a
    // tenth of a pixel a thousand pixels out.
    constexpr float span = 1024.0f;
    auto* top = component.getTopLevelComponent();
    const auto origin = top->getLocalPoint (&component, juce::Point<float>());
    const float editorScale = top->getLocalArea (&component, juce::Rectangle<float> (0.0f, 0.0f, span, span)).getWidth() / span;
    const auto device = origin * (editorScale > 0.0f ? p.scale / editorScale : 1.0f);
    p.phaseX = device.x - std::floor (device.x);
    p.phaseY = device.y - std::floor (device.y);
    p.parityX = (int) std::floor (device.x) & 1;
    p.parityY = (int) std::floor (device.y) & 1;
    return p;
}

bool Placement::operator== (const Placement& o) const noexcept
{
    return scale == o.scale && phaseX == o.phaseX && phaseY == o.phaseY && parityX == o.parityX && parityY == o.parityY;
}

PictureKey& PictureKey::add (double value) noexcept
{
    // A key too small for what its picture shows could miss a change: such a key never matches,
    // and its picture is drawn afresh every time (slower, never stale).
    if (count < values.size())
        std::memcpy (&values[count++], &value, sizeof (value));  // bit for bit: a NaN equals itself
    else
        overflowed = true;
    return *this;
}

PictureKey PictureKey::look() noexcept
{
    PictureKey key;
    key.add (lightTheme.load()).add (accents().primary).add (accents().secondary);
    return key;
}

bool PictureKey::operator== (const PictureKey& o) const noexcept
{
    return ! overflowed && ! o.overflowed && count == o.count && values == o.values;
}

namespace
{
std::atomic<bool> keepingPictures { true };
}

void paintBehind (juce::Graphics& g, const juce::Component& component, juce::Rectangle<int> area)
{
    auto* parent = component.getParentComponent();
    if (parent == nullptr)
        return;
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    g.addTransform (juce::AffineTransform::translation ((float) -component.getX(), (float) -component.getY()));
    parent->paint (g);
}

void KeptPicture::setKeeping (bool shouldKeep) noexcept
{
    keepingPictures = shouldKeep;
}

bool KeptPicture::isKeeping() noexcept
{
    return keepingPictures.load (std::memory_order_relaxed);
}

bool KeptPicture::needsDrawing (const Placement& newPlacement, const PictureKey& key, juce::Rectangle<int> area)
{
    if (image.isValid() && newPlacement == placement && key == shownKey && area == shownArea)
        return false;

    placement = newPlacement;
    shownKey = key;
    shownArea = area;
    ++drawings;

    // The device pixels the area touches.
    const auto first = juce::Point<float> ((float) area.getX() * placement.scale + placement.phaseX,
                                           (float) area.getY() * placement.scale + placement.phaseY);
    const auto end = juce::Point<float> ((float) area.getRight() * placement.scale + placement.phaseX,
                                         (float) area.getBottom() * placement.scale + placement.phaseY);
    // From an even pixel of the window: the framework rounds a glyph's row half to even, so a
    // picture that starts on an odd row would set text a row away from where direct drawing does.
    origin = { (int) std::floor (first.x), (int) std::floor (first.y) };
    origin -= juce::Point<int> ((origin.x + placement.parityX) & 1, (origin.y + placement.parityY) & 1);
    const int width = juce::jmax (1, (int) std::ceil (end.x) - origin.x), height = juce::jmax (1, (int) std::ceil (end.y) - origin.y);
    toPixels = juce::AffineTransform::scale (placement.scale)
                   .translated (placement.phaseX - (float) origin.x, placement.phaseY - (float) origin.y);

    const auto format = opaque ? juce::Image::RGB : juce::Image::ARGB;
    if (image.getWidth() != width || image.getHeight() != height || image.getFormat() != format)
        image = juce::Image (format, width, height, false);
    if (! opaque)
    {
        image.clear (image.getBounds());
    }
    else
    {
        // The first and last columns and rows can lie partly outside the area, where nothing draws.
        image.clear ({ 0, 0, width, 1 });
        image.clear ({ 0, 0, 1, height });
        image.clear ({ width - 1, 0, 1, height });
        image.clear ({ 0, height - 1, width, 1 });
    }
    return true;
}

void KeptPicture::copyTo (juce::Graphics& g, float opacity) const
{
    // Whole device pixels: a plain copy, with no resampling.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (opacity);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    if (! opaque)
        return copyAsImage (g);

    // A tick's clip is many small pieces, and to draw an image the framework first turns the clip
    // into an edge table as large as the image: an opaque picture is copied in bands, each only
    // where the clip meets it. A pixel two bands share is copied twice, alike.
    jassert (opacity >= 1.0f);
    const auto clip = g.getClipBounds().getIntersection (shownArea);
    for (int y = clip.getY(); y < clip.getBottom(); y += copyBand)
        drawWithin (g, { clip.getX(), y, clip.getWidth(), juce::jmin (copyBand, clip.getBottom() - y) }, [&] { copyAsImage (g); });
}

void KeptPicture::copyAsImage (juce::Graphics& g) const
{
    // Only the pixels under the clip's bounds: the framework's copy works over the whole of the
    // image it is given, however little of it the clip lets through.
    const auto toPixelArea = [this] (juce::Rectangle<int> r) { return r.toFloat().transformedBy (toPixels).getSmallestIntegerContainer(); };
    const auto under = toPixelArea (g.getClipBounds()).getIntersection (toPixelArea (shownArea)).getIntersection (image.getBounds());
    if (! under.isEmpty())
        g.drawImageTransformed (image.getClippedImage (under),
                                juce::AffineTransform::translation ((float) under.getX(), (float) under.getY()).followedBy (toPixels.inverted()));
}
} // namespace ziv
