/*
 * Draws a short status text in a quiet colour and lets mouse clicks pass through.
 */
#include "OlmaLearnNote.h"

#include "ui/design/Palette.h"
#include "ui/design/ReadableText.h"
#include "ui/design/SharedGfx.h"

OlmaLearnNote::OlmaLearnNote()
{
    setInterceptsMouseClicks (false, false);
}

void OlmaLearnNote::setText (const juce::String& t)
{
    if (t == text)
        return;
    text = t;
    repaint();
}

void OlmaLearnNote::paint (juce::Graphics& g)
{
    g.setColour (ziv::palette().textSecondary);
    g.setFont (ziv::readableFont (g, ziv::makeFont (10.5f, 0)));
    // Allows two lines; the scale of 1 forbids squeezing the letters to fit.
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centredLeft, 2, 1.0f);
}
