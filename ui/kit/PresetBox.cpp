#include "PresetBox.h"

#include "IconButton.h"
#include "Palette.h"
#include "SharedGfx.h"

namespace ziv
{
PresetBox::PresetBox()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PresetBox::~PresetBox() = default;

void PresetBox::mouseEnter (const juce::MouseEvent&) { repaint(); }
void PresetBox::mouseExit (const juce::MouseEvent&) { repaint(); }

void PresetBox::mouseUp (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void PresetBox::setName (const juce::String& text)
{
    if (text == displayText)
        return;
    displayText = text;
    repaint();
}

void PresetBox::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const float W = (float) getWidth(), H = (float) getHeight();
    drawButtonFace (g, { 0.5f, 0.5f, juce::jmax (W - 1.0f, 0.0f), juce::jmax (H - 1.0f, 0.0f) }, isMouseOver (false));

    g.setFont (makeFont (12.0f, 0));
    const juce::Rectangle<float> labelArea (12.0f, 0.5f, juce::jmax (W - 25.0f, 0.0f), juce::jmax (H - 1.0f, 0.0f));
    g.setColour (p.textSecondary);
    g.drawText ("PRESET", labelArea, juce::Justification::centredLeft, true);

    g.setColour (p.text);
    g.drawText (displayText, juce::Rectangle<float> (66.5f, 0.5f, juce::jmax (W - 95.0f, 0.0f), juce::jmax (H - 1.0f, 0.0f)),
                juce::Justification::centredLeft, true);

    // The "▾" at the right: drawn as a path, since Poppins has no glyph for it.
    const float arrowWidth = 7.0f, arrowHeight = 4.5f;
    const float right = labelArea.getRight() - 1.0f, midY = labelArea.getCentreY();
    juce::Path arrow;
    arrow.addTriangle (right - arrowWidth, midY - arrowHeight / 2.0f, right, midY - arrowHeight / 2.0f,
                       right - arrowWidth / 2.0f, midY + arrowHeight / 2.0f);
    g.setColour (p.textSecondary);
    g.fillPath (arrow);
}
} // namespace ziv
