/*
 * Measures and draws single lines of text with extra space between letters. drawTrackedText first
 * settles the font, then the tracking, then the width, and only then the position, since each
 * depends on the one before.
 */
#include "TrackedText.h"

#include "ReadableText.h"
#include "SharedGfx.h"

namespace ziv
{
float naturalTextWidth (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    juce::Rectangle<float> box;
    bool any = false;
    for (const auto& glyph : glyphs)
    {
        const auto bounds = glyph.getBounds();
        // Spaces have no visible box, so blanks at either end add nothing to the width, while
        // those between letters still count through the letters around them.
        if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
            continue;
        box = any ? box.getUnion (bounds) : bounds;
        any = true;
    }
    return any ? box.getWidth() : 0.0f;
}

float drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       const juce::Font& designFont, float tracking, int justification)
{
    // Grown to stay readable in a small window, with the tracking narrowed in step, so the line
    // widens less than its letters grow.
    const auto font = readableFont (g, designFont);
    const bool grown = font.getHeight() > designFont.getHeight();
    // A font grown from 6 to 9 takes a tracking of 3 down to 2.
    tracking *= designFont.getHeight() / font.getHeight();

    const int characters = text.length();  // code points
    const float natural = naturalTextWidth (text, font);
    // Grown text that would leave its area gives up tracking first (the layout's room is the area).
    if (grown && characters >= 2 && natural + tracking * (float) (characters - 1) > area.getWidth())
        tracking = juce::jmax (0.0f, (area.getWidth() - natural) / (float) (characters - 1));
    // Gaps lie between characters, so there is one fewer than characters. With 11 characters and a
    // natural width of 90, grown text in an area of 100 gets at most 1 per gap; at a natural width
    // of 110 it gets 0 and overflows.
    const float width = characters >= 2 ? natural + tracking * (float) (characters - 1) : natural;

    const juce::Justification j (justification);
    float x = area.getX();
    if (j.testFlags (juce::Justification::horizontallyCentred))
        x = area.getCentreX() - width / 2.0f;
    else if (j.testFlags (juce::Justification::right))
        x = area.getRight() - width;

    // Centres ascent plus descent, not the baseline: with ascent 8 and descent 2 in a height of
    // 20, the baseline lies 13 below the top.
    const float baseline = area.getY() + area.getHeight() / 2.0f + (font.getAscent() - font.getDescent()) / 2.0f;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, x, baseline);
    // Glyph i has i gaps before it, so it moves by i times the tracking and the first stays put.
    for (int i = 1; i < glyphs.getNumGlyphs(); ++i)
        glyphs.moveRangeOfGlyphs (i, 1, (float) i * tracking, 0.0f);
    glyphs.draw (g);

    return width;
}

void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
                  float height, float tracking, int justification)
{
    g.setColour (colour);
    drawTrackedText (g, text, area, makeFont (height, 2), tracking, justification);
}
} // namespace ziv
