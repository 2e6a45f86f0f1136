// The kit's kept picture: drawn once per key and placement, copied pixel for pixel otherwise, and
// what it copies looks as what direct drawing draws, wherever between pixels the part lands.
#include "support/Render.h"
#include <gtest/gtest.h>
#include "support/ThemeGuard.h"

#include "ui/kit/KeptPicture.h"
#include "ui/design/Palette.h"
#include "ui/design/SharedGfx.h"
#include "ui/design/TrackedText.h"

namespace
{
// A part with thin lines, text, a gradient body, a glow shown at an opacity and an opaque plate
// holding what lies behind it: everything that goes wrong first when a picture lands half a pixel
// off.
struct Part : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        picture.paint (g, *this, ziv::PictureKey::look().add (value), [this] (ziv::Canvas& c)
        {
            c.g.setGradientFill (juce::ColourGradient (juce::Colours::darkslateblue, 0.0f, 0.0f, juce::Colours::teal, 0.0f, (float) getHeight(), false));
            c.g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (3.0f), 6.0f);
            c.g.setColour (juce::Colours::white);
            c.g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (3.5f), 6.0f, 1.0f);
            c.g.drawLine (10.0f, 40.0f, 150.0f, 47.0f, 1.2f);
            ziv::drawTrackedText (c.g, "KEPT " + juce::String (value), { 12.0f, 12.0f, 140.0f, 14.0f }, ziv::makeFont (10.0f, 2), 2.6f,
                                  juce::Justification::centredLeft);
        });
        glow.paint (g, *this, {}, [] (ziv::Canvas& c)
        {
            c.g.setGradientFill (juce::ColourGradient (juce::Colours::gold, 120.0f, 60.0f, juce::Colours::gold.withAlpha (0.0f), 150.0f, 60.0f, true));
            c.g.fillEllipse (90.0f, 30.0f, 60.0f, 60.0f);
        }, { 88, 28, 64, 64 }, glowOpacity);
        plate.paint (g, *this, {}, [this] (ziv::Canvas& c)
        {
            ziv::paintBehind (c.g, *this, plateArea);
            c.g.setColour (juce::Colours::orange);
            c.g.fillEllipse (plateArea.toFloat().reduced (3.0f));
        }, plateArea);
    }

    ziv::KeptPicture picture, glow, plate { ziv::KeptPicture::Coverage::opaque };
    const juce::Rectangle<int> plateArea { 21, 57, 31, 29 };
    int value = 1;
    float glowOpacity = 0.6f;
};

// What the part stands on.
struct Holder : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::slategrey); }
};

// The part inside a scaled frame, as an editor shows it: at an offset and a scale between pixels.
struct Frame : juce::Component
{
    Frame (float scale, juce::Point<float> offset)
    {
        holder.addAndMakeVisible (part);
        part.setBounds ((int) offset.x, (int) offset.y, 170, 100);
        holder.setBounds (0, 0, part.getRight() + 10, part.getBottom() + 10);
        holder.setTransform (juce::AffineTransform::scale (scale).translated (offset.x - std::floor (offset.x), offset.y - std::floor (offset.y)));
        addAndMakeVisible (holder);
        setSize (juce::roundToInt ((float) (holder.getWidth() + 1) * scale), juce::roundToInt ((float) (holder.getHeight() + 1) * scale));
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    Holder holder;
    Part part;
};

// How many pixels differ by more than `tolerance` in any colour channel.
int pixelsDiffering (const juce::Image& a, const juce::Image& b, int tolerance)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            count += juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                 std::abs (p.getBlue() - q.getBlue())) > tolerance ? 1 : 0;
        }
    return count;
}

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()));
        }
    return largest;
}
} // namespace

TEST (KeptPicture, CopiesWhatDirectDrawingDrawsWhereverThePartLands)
{
    ThemeGuard guard;
    for (float scale : { 1.0f, 0.6f, 1.37f, 1.6f })
        for (auto offset : { juce::Point<float> (40.0f, 30.0f), juce::Point<float> (40.3f, 30.5f), juce::Point<float> (741.0f, 229.0f) })
        {
            Frame frame (scale, offset);
            const auto kept = render::component (frame);
            ziv::KeptPicture::setKeeping (false);
            const auto direct = render::component (frame);
            ziv::KeptPicture::setKeeping (true);
            // Shifted a pixel or a half, every edge of the text and the lines would differ widely.
            EXPECT_LE (pixelsDiffering (kept, direct, 16), 4) << "scale " << scale << " at " << offset.toString();
            EXPECT_FALSE (render::same (kept, render::paint (kept.getWidth(), kept.getHeight(), [] (juce::Graphics&) {}, juce::Colours::black)));
        }
}

TEST (KeptPicture, IsDrawnOnlyWhenItsKeyOrPlacementChanges)
{
    ThemeGuard guard;
    ziv::lightTheme = false;
    Frame frame (1.0f, { 20.0f, 20.0f });
    auto& part = frame.part;
    const auto paint = [&] (float scale = 1.0f) { (void) render::component (frame, scale); };

    paint();
    paint();
    EXPECT_EQ (part.picture.getDrawings(), 1);
    EXPECT_EQ (part.glow.getDrawings(), 1);

    part.glowOpacity = 0.2f;  // shown at another strength: copied, not drawn
    paint();
    EXPECT_EQ (part.glow.getDrawings(), 1);

    part.value = 2;  // what it shows
    paint();
    EXPECT_EQ (part.picture.getDrawings(), 2);
    ziv::lightTheme = true;  // the theme
    paint();
    EXPECT_EQ (part.picture.getDrawings(), 3);
    paint (1.5f);  // the scale
    EXPECT_EQ (part.picture.getDrawings(), 4);
    frame.holder.setTransform (frame.holder.getTransform().translated (0.25f, 0.0f));  // a quarter pixel over
    paint (1.5f);
    EXPECT_EQ (part.picture.getDrawings(), 5);
    part.setSize (160, 100);  // its size
    paint (1.5f);
    EXPECT_EQ (part.picture.getDrawings(), 6);
    EXPECT_EQ (part.glow.getDrawings(), 3) << "the glow shows no setting: only where it lands counts";
}

TEST (KeptPicture, KeysCompareExactly)
{
    EXPECT_EQ (ziv::PictureKey().add (0.5).add (juce::Colours::red), ziv::PictureKey().add (0.5).add (juce::Colours::red));
    EXPECT_NE (ziv::PictureKey().add (0.5), ziv::PictureKey().add (0.5000001));
    EXPECT_NE (ziv::PictureKey().add (1.0), ziv::PictureKey().add (1.0).add (0.0));  // a value more is another key
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ (ziv::PictureKey().add (nan), ziv::PictureKey().add (nan)) << "a NaN would redraw on every paint";

    // A key given more values than it holds could miss a change in the last ones: it never matches.
    const auto full = [] (double last)
    {
        ziv::PictureKey key;
        for (int i = 0; i < 16; ++i)
            key.add ((double) i);
        return key.add (last);
    };
    EXPECT_NE (full (1.0), full (2.0));
    EXPECT_NE (full (1.0), full (1.0));
}

// The kept picture's fast gradient fill, straight into its pixels: within a level or two of the
// framework's fill inside the shape; at its antialiased rim, where the two estimate coverage
// differently, never far enough apart to be seen.
TEST (KeptPicture, FastGradientFillLooksAsTheFrameworksFill)
{
    struct Fill
    {
        juce::Rectangle<float> area;
        float corner;
        juce::ColourGradient gradient;
    };
    const auto blue = juce::Colour (0xFF59D8FF), violet = juce::Colour (0xFFB48CFF);
    const Fill fills[] = {
        { { 10.0f, 12.0f, 180.0f, 90.0f }, 14.0f, juce::ColourGradient (blue, 0.0f, 12.0f, violet, 0.0f, 102.0f, false) },
        { { 10.3f, 12.5f, 180.0f, 90.0f }, 14.0f, juce::ColourGradient (blue, 0.0f, 12.0f, violet, 0.0f, 102.0f, false) },
        { { 0.0f, 0.0f, 200.0f, 120.0f }, 0.0f, juce::ColourGradient (violet.withAlpha (0.16f), 160.0f, 120.0f, violet.withAlpha (0.0f), 40.0f, 20.0f, true) },
        { { 20.0f, 20.0f, 120.0f, 60.0f }, 8.0f, juce::ColourGradient (juce::Colours::black.withAlpha (0.28f), 0.0f, 0.0f, juce::Colours::black.withAlpha (0.28f), 0.0f, 1.0f, false) },
    };
    for (const auto& fill : fills)
        for (float scale : { 1.0f, 1.6f })
        {
            const auto background = juce::Colour (0xFF10141C);
            juce::Image direct (juce::Image::RGB, juce::roundToInt (200 * scale), juce::roundToInt (120 * scale), true), fast = direct.createCopy();
            for (auto* image : { &direct, &fast })
                image->clear (image->getBounds(), background);
            {
                juce::Graphics g (direct);
                g.addTransform (juce::AffineTransform::scale (scale));
                ziv::Canvas canvas (g);
                canvas.fillGradient (fill.area, fill.corner, fill.gradient);
            }
            {
                juce::Graphics g (fast);
                g.addTransform (juce::AffineTransform::scale (scale));
                ziv::Canvas canvas (g, fast, juce::AffineTransform::scale (scale));
                canvas.fillGradient (fill.area, fill.corner, fill.gradient);
            }
            const auto inside = (fill.area * scale).reduced (fill.corner * scale * 0.3f + 2.0f).getSmallestIntegerContainer();
            EXPECT_LE (largestDifference (direct.getClippedImage (inside), fast.getClippedImage (inside)), 2)
                << fill.area.toString() << " at " << scale;
            EXPECT_LE (largestDifference (direct, fast), 64) << fill.area.toString() << " at " << scale;  // no row or column lost
        }
}
