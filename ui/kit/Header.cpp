/*
 * Lays out and paints the top bar, whose child controls sit at fixed offsets from its left and
 * right edges while the lettering is centred on its width. Painting goes from back to front:
 * backdrop, cone, accent line, logo, lettering, subtitle. The logo and its tinted copy live in
 * SharedGfx and are filled on first need, while the blurred glow is kept by each header.
 */
#include "Header.h"

#include "ui/design/Palette.h"
#include "ui/design/SharedGfx.h"
#include "ui/design/TrackedText.h"
#include "ZivBinaryData.h"

namespace ziv
{
namespace
{
constexpr float rowY = 28.0f, rowHeight = 34.0f;
// Wide enough for a preset name of sixteen letters whole ("Parallel Sparkle"), and clear of the lettering.
constexpr int presetBoxWidth = 174, presetBoxGap = 8;
constexpr int abSwitchX = 138, abSwitchWidth = 66;
constexpr float letteringHeight = 46.0f, letteringCentreY = 34.0f;
// Serves both as the blur's radius and as the margin of the kept picture, which must grow
// together.
constexpr int glowRadius = 14;

// The outline of `text` laid out on one line with its baseline at (x, baseline).
juce::Path textOutline (const juce::String& text, const juce::Font& font, float x, float baseline)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, x, baseline);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

// The light theme's logo: same hue, 1.4 × the saturation, 0.55 × the brightness, same alpha.
juce::Image tinted (const juce::Image& source)
{
    // A juce::Image is a handle to shared pixels, so without a real copy the tint would also
    // change the source picture.
    auto copy = source.createCopy();
    juce::Image::BitmapData data (copy, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < copy.getHeight(); ++y)
        for (int x = 0; x < copy.getWidth(); ++x)
        {
            const auto c = data.getPixelColour (x, y);
            // Saturation is capped because 1.4 × can pass 1: 0.8 would give 1.12 and becomes 1,
            // while a brightness of 1 becomes 0.55.
            data.setPixelColour (x, y, juce::Colour::fromHSV (c.getHue(), juce::jmin (1.0f, 1.4f * c.getSaturation()),
                                                              0.55f * c.getBrightness(), c.getFloatAlpha()));
        }
    return copy;
}
} // namespace

void prepareHeaderImages()
{
    auto* gfx = SharedGfx::getInstance();
    // Later calls return at once. If decoding fails the image stays null, so the next call tries
    // again and paint leaves the logo out.
    if (gfx->headerImage.isNull())
    {
        gfx->headerImage = juce::ImageCache::getFromMemory (ZivBinary::logo_png, ZivBinary::logo_pngSize);
        if (gfx->headerImage.isValid())
            gfx->headerImageTinted = tinted (gfx->headerImage);
    }
}

Header::Header (juce::String titleText, juce::String subtitleText)
    : title (std::move (titleText)), subtitle (std::move (subtitleText))
{
    prevButton.setTitle ("Previous preset");
    nextButton.setTitle ("Next preset");
    gearButton.setTitle ("Settings");

    // Left to right, which is also the keyboard's order.
    int order = 0;
    for (auto* child : std::initializer_list<juce::Component*> { &abSwitch, &copyButton, &presetBox, &prevButton, &nextButton, &themeToggle, &gearButton })
    {
        addAndMakeVisible (child);
        // Counting starts at 1, since JUCE takes 0 to mean that no explicit order is set.
        child->setExplicitFocusOrder (++order);
    }
}

Header::~Header() = default;

void Header::resized()
{
    const int W = getWidth(), y = (int) rowY, h = (int) rowHeight;
    // Offsets from the right edge leave 8 between neighbours: the gear starts at W - 56 and the
    // toggle ends at W - 126 + 62 = W - 64. Changing one width means moving everything to its
    // left.
    gearButton.setBounds (W - 56, y, 34, h);
    themeToggle.setBounds (W - 126, y, 62, h);
    nextButton.setBounds (W - 168, y, 34, h);
    prevButton.setBounds (W - 210, y, 34, h);
    presetBox.setBounds (W - 210 - presetBoxGap - presetBoxWidth, y, presetBoxWidth, h);
    // Beside the logo, where the bar has room; the preset group keeps its place.
    abSwitch.setBounds (abSwitchX, y, abSwitchWidth, h);
    // Ends at 138 + 66 + 8 + 34 = 246, and the preset box starts at W - 392, so the two groups
    // stay apart only while the bar is at least 638 wide.
    copyButton.setBounds (abSwitchX + abSwitchWidth + presetBoxGap, y, 34, h);
}

void Header::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto& a = accents();
    const bool light = lightTheme.load();
    const float W = (float) getWidth(), H = (float) getHeight(), cx = W * 0.5f;

    // Backdrop and divider
    const auto white = juce::Colours::white, black = juce::Colours::black;
    g.setGradientFill (light ? juce::ColourGradient (white.withAlpha ((juce::uint8) 0x59), 0, 0, white.withAlpha ((juce::uint8) 0xD9), 0, H, false)
                             : juce::ColourGradient (black.withAlpha ((juce::uint8) 0), 0, 0, black.withAlpha ((juce::uint8) 0x59), 0, H, false));
    g.fillRect (getLocalBounds());
    g.setColour (p.line);
    g.fillRect (0.0f, H - 1.0f, W, 1.0f);

    // Light cone behind the lettering
    juce::Path cone;
    cone.addQuadrilateral (cx - 220, 0, cx + 220, 0, cx + 189, H, cx - 189, H);
    g.setGradientFill (juce::ColourGradient (juce::Colour (light ? 0x0A141E46u : 0x09FFFFFFu), 0, 0, juce::Colour (0x00000000u), 0, H, false));
    g.fillPath (cone);

    // Accent line
    juce::ColourGradient accentLine (a.primary.withAlpha ((juce::uint8) 0), cx - 190, 0, a.secondary.withAlpha ((juce::uint8) 0), cx + 190, 0, false);
    // Both ends have zero alpha, so the line fades out sideways. Over its 380 width, full primary
    // falls at cx - 76 and full secondary at cx + 76.
    accentLine.addColour (0.3, a.primary);
    accentLine.addColour (0.7, a.secondary);
    g.setGradientFill (accentLine);
    g.fillRect (cx - 190, H - 2, 380.0f, 2.0f);

    // Logo
    prepareHeaderImages();
    const auto& picture = light ? SharedGfx::getInstance()->headerImageTinted : SharedGfx::getInstance()->headerImage;
    // The check also guards the division by the picture's height, which is 0 for a null image. The
    // width follows from scaling the height to 36.
    if (picture.isValid())
        g.drawImage (picture, { 26.0f, 27.0f, (float) picture.getWidth() * 36.0f / (float) picture.getHeight(), 36.0f },
                     juce::RectanglePlacement::centred);

    paintLettering (g, cx);

    g.setColour (light ? a.primary.interpolatedWith (black, 0.35f) : a.primary);
    drawTrackedText (g, subtitle, { cx - 217, 62, 440, 16 }, makeFont (11.5f, 1), 6.0f, juce::Justification::horizontallyCentred);
}

void Header::paintLettering (juce::Graphics& g, float cx)
{
    const auto& a = accents();
    const bool light = lightTheme.load();
    const auto font = makeFont (letteringHeight, 2);

    // "ZI" + glowing "V-" + the product word (the title after its first "-").
    const juce::String family ("ZI"), glow ("V"), hyphen ("-");
    // Splits at the first hyphen only, so "A-B-C" gives "B-C". Without a hyphen the suffix is
    // empty, and "ZIV-" is still drawn, centred by itself.
    const auto suffix = title.contains ("-") ? title.fromFirstOccurrenceOf ("-", false, false) : juce::String();
    const float w1 = naturalTextWidth (family, font), wv = naturalTextWidth (glow, font), wh = naturalTextWidth (hyphen, font),
                ws = naturalTextWidth (suffix, font);

    // Each of the two joins overlaps by 0.5, so the whole is 1 narrower than the sum of its parts:
    // widths of 40, 20, 10 and 91 make 160, starting at cx - 80.
    const float x0 = cx - (w1 + wv + wh + ws - 1.0f) / 2.0f;
    // Centres the ascent and descent together on letteringCentreY: an ascent of 36 and a descent
    // of 10 put the baseline at 34 + 13 = 47, with the text from 11 to 57.
    const float baseline = letteringCentreY + (font.getAscent() - font.getDescent()) / 2.0f;
    const auto A = textOutline (family, font, x0, baseline);
    const auto B = textOutline (glow + hyphen, font, x0 + w1 - 0.5f, baseline);
    const auto C = textOutline (suffix, font, x0 + w1 + wv + wh - 1.0f, baseline);
    const auto ink = light ? palette().text : juce::Colour (0xFFE6E9F0);

    if (! light)
    {
        // The drop shadow goes under the plain letters only, before their ink; the middle part
        // gets the glow instead.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
        const auto down = juce::AffineTransform::translation (0.0f, 2.0f);
        g.fillPath (A, down);
        g.fillPath (C, down);
    }

    g.setColour (ink);
    g.fillPath (A);

    const juce::DropShadow shadow (a.primary.withAlpha ((juce::uint8) 0x8C), glowRadius, {});
    // The colour is in the key so that a changed accent blurs the glow afresh. The bounds grow by
    // 15, one more than the blur's radius, so that its soft edge is not cut off.
    glowPicture.paint (g, *this, PictureKey().add (shadow.colour), [&] (Canvas& canvas) { shadow.drawForPath (canvas.g, B); },
                B.getBounds().getSmallestIntegerContainer().expanded (glowRadius + 1));
    const auto box = B.getBounds();
    // Runs over the outline's own height, so the letters show the full range from primary to
    // secondary. It is filled after the glow, which would otherwise tint it.
    g.setGradientFill (juce::ColourGradient (a.primary, 0, box.getY(), a.secondary, 0, box.getBottom(), false));
    g.fillPath (B);

    g.setColour (ink);
    // Comes after the glow, which spreads sideways past the hyphen and would otherwise lie over
    // the first letters of the product word.
    g.fillPath (C);
}
} // namespace ziv
