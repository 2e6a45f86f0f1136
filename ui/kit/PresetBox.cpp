#include "PresetBox.h"

#include "IconButton.h"
#include "Palette.h"
#include "SharedGfx.h"

namespace ziv
{
PresetBox::PresetBox() : PressableControl (juce::AccessibilityRole::button)
{
    pressOnAnyRelease = true;
    updateTitle();
}

PresetBox::~PresetBox() = default;

void PresetBox::mouseEnter (const juce::MouseEvent&) { repaint(); }
void PresetBox::mouseExit (const juce::MouseEvent&) { repaint(); }

void PresetBox::press()
{
    if (onClick)
        onClick();
}

juce::String PresetBox::getTooltip()
{
    return (displayText.isEmpty() ? juce::String (unnamedText) + " settings" : displayText) + (modified ? " (changed)" : "");
}

void PresetBox::setName (const juce::String& text)
{
    if (text == displayText)
        return;
    displayText = text;
    updateTitle();
    repaint();
}

void PresetBox::setModified (bool isChanged)
{
    if (isChanged == modified)
        return;
    modified = isChanged;
    updateTitle();
    repaint();
}

void PresetBox::updateTitle()
{
    setTitle ("Preset: " + getTooltip());
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::titleChanged);
}

juce::Font PresetBox::getNameFont() const
{
    return makeFont (12.0f, 0);
}

float PresetBox::getNameSpace() const
{
    // From the name's start to the arrow.
    return juce::jmax ((float) getWidth() - 95.0f, 0.0f);
}

bool PresetBox::showsWhole (const juce::String& name) const
{
    const auto font = getNameFont();
    return font.getStringWidthFloat (name) + font.getStringWidthFloat ("*") + 2.0f <= getNameSpace();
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

    // The name, shortened with an ellipsis when it does not fit, and the "*" right after it.
    const bool unnamed = displayText.isEmpty();
    const auto shown = unnamed ? juce::String (unnamedText) : displayText;
    g.setColour (unnamed ? p.textSecondary : p.text);
    const auto nameFont = getNameFont();
    const float nameSpace = getNameSpace();
    const float markWidth = modified ? nameFont.getStringWidthFloat ("*") + 2.0f : 0.0f;
    const float nameWidth = juce::jmin (nameFont.getStringWidthFloat (shown), juce::jmax (nameSpace - markWidth, 0.0f));
    g.setFont (nameFont);
    g.drawText (shown, juce::Rectangle<float> (nameLeft, 0.5f, modified ? nameWidth + 1.0f : nameSpace, juce::jmax (H - 1.0f, 0.0f)),
                juce::Justification::centredLeft, true);
    if (modified)
        g.drawText ("*", juce::Rectangle<float> (nameLeft + nameWidth + 2.0f, 0.5f, markWidth, juce::jmax (H - 1.0f, 0.0f)),
                    juce::Justification::centredLeft, false);

    if (showsFocusRing())
        focusRing::draw (g, getLocalBounds().toFloat(), 9.0f);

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
