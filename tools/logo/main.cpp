// ziv-olma-draw-logo FONTS_DIR OUTPUT.png: draws the maker's logo (500 × 200, with alpha) that the
// editor's header shows. resources/logo.png is its output; this program is its source.
// ziv-olma-draw-logo --icon SIZE OUTPUT.png: the logo's mark as the desktop's application icon,
// SIZE pixels square (the package's hicolor icons are drawn with it at build time).
#include "common/JuceCompat.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
constexpr int width = 500, height = 200;
const juce::Colour cyan (0xFF59D8FF), violet (0xFFB48CFF), ink (0xFFE6E9F0);

// Every measure is a multiple of the radius r, so the same drawing serves the logo and icons of
// any size. The ring's line is centred on r and 0.16 r thick, so the mark reaches 1.08 r from its
// centre.
void drawMark (juce::Graphics& g, juce::Point<float> c, float r)
{
    // A ring, and three rising "air" strokes inside it.
    const juce::ColourGradient gradient (cyan, c.x - r, c.y - r, violet, c.x + r, c.y + r, false);
    g.setGradientFill (gradient);
    g.drawEllipse (c.x - r, c.y - r, 2 * r, 2 * r, r * 0.16f);

    const juce::PathStrokeType stroke (r * 0.14f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    for (int i = 0; i < 3; ++i)
    {
        // The strokes start at 0.32, 0.02 and -0.28 r from the centre, bottom to top, since y
        // grows downwards; each is 0.12 r narrower than the one below to stay inside the ring.
        const float y = c.y + r * (0.32f - 0.3f * (float) i);
        const float span = r * (0.95f - 0.12f * (float) i);
        juce::Path wave;
        wave.startNewSubPath (c.x - span * 0.5f, y);
        wave.cubicTo (c.x - span * 0.2f, y - r * 0.28f, c.x + span * 0.1f, y + r * 0.22f, c.x + span * 0.5f, y - r * 0.16f);
        // The fractions 0, 0.5 and 1 take the strokes from cyan at the bottom to violet at the
        // top.
        g.setColour (cyan.interpolatedWith (violet, (float) i / 2.0f));
        g.strokePath (wave, stroke);
    }
}

bool writePng (const juce::Image& image, const char* path)
{
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    // A FileOutputStream opened on an existing file appends to it, so the old picture has to go
    // first.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

// The mark on the editor's dark ground, in a rounded square, as icon themes expect an app icon.
int drawIcon (const char* sizeText, const char* path)
{
    // Text without a leading number gives 0, which the range check turns away.
    const int size = juce::String (sizeText).getIntValue();
    if (size < 16 || size > 1024)
    {
        std::fprintf (stderr, "ziv-olma-draw-logo: an icon is 16 to 1024 pixels, not %s\n", sizeText);
        return 2;
    }
    const float s = (float) size;
    juce::Image image (juce::Image::ARGB, size, size, true);
    {
        // The Graphics object lives only in this scope, so drawing is finished before the image is
        // written out.
        juce::Graphics g (image);
        const auto square = juce::Rectangle<float> (s, s).reduced (s * 0.04f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF1A1F2E), 0.0f, 0.0f, juce::Colour (0xFF0B0E16), s, s, false));
        g.fillRoundedRectangle (square, s * 0.2f);
        // With its line the ring reaches about 0.33 s from the centre, well inside the square's
        // 0.46 s.
        drawMark (g, { s * 0.5f, s * 0.5f }, s * 0.31f);
    }
    if (! writePng (image, path))
    {
        std::fprintf (stderr, "ziv-olma-draw-logo: cannot write %s\n", path);
        return 2;
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc == 4 && juce::String (argv[1]) == "--icon")
        return drawIcon (argv[2], argv[3]);
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: ziv-olma-draw-logo FONTS_DIR OUTPUT.png | --icon SIZE OUTPUT.png\n");
        return 2;
    }

    juce::MemoryBlock boldData;
    const auto fonts = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! fonts.getChildFile ("Poppins_700Bold.ttf").loadFileAsData (boldData))
    {
        std::fprintf (stderr, "ziv-olma-draw-logo: no Poppins_700Bold.ttf in %s\n", argv[1]);
        return 2;
    }
    const auto bold = juce::Typeface::createSystemTypefaceFor (boldData.getData(), boldData.getSize());

    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        drawMark (g, { 100.0f, 100.0f }, 70.0f);

        juce::GlyphArrangement word;
        word.addLineOfText (compat::fontFromTypeface (bold, 112.0f), "DORIM", 0.0f, 0.0f);
        // Glyph i moves by 6 i pixels, which widens every gap by the same 6: the second letter
        // moves 6, the fifth 24.
        for (int i = 1; i < word.getNumGlyphs(); ++i)
            word.moveRangeOfGlyphs (i, 1, 6.0f * (float) i, 0.0f);
        juce::Path text;
        word.createPath (text);
        // The placing below uses the outline's real bounds, so the font's side bearings and
        // baseline do not shift the word.
        const auto box = text.getBounds();
        // First the word's left edge goes to x = 195 and its middle to y = 100. Then it is
        // squeezed horizontally about that same point, if wider than 285, so the left edge stays
        // and the right one ends at 480 at most. A word 380 wide is scaled by 0.75; a narrower one
        // is not stretched.
        text.applyTransform (juce::AffineTransform::translation (195.0f - box.getX(), 100.0f - box.getCentreY())
                                 .followedBy (juce::AffineTransform::scale (juce::jmin (1.0f, 285.0f / box.getWidth()), 1.0f, 195.0f, 100.0f)));
        g.setColour (ink);
        g.fillPath (text);
    }

    if (! writePng (image, argv[2]))
    {
        std::fprintf (stderr, "ziv-olma-draw-logo: cannot write %s\n", argv[2]);
        return 2;
    }
    return 0;
}
