/*
 * Shows a preset's name with a mark for changes, and reports presses through onClick. The two
 * setters store what they are told, then refresh the accessible title and repaint, doing nothing
 * when the value is the same. Painting and showsWhole take their measurements from the same
 * layoutText, so the answer agrees with what is drawn.
 */
#include "PresetBox.h"

#include "IconButton.h"
#include "ui/design/Palette.h"
#include "ui/design/ReadableText.h"
#include "ui/design/SharedGfx.h"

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
    // An empty name with changes gives "Unsaved settings (changed)".
    return (displayText.isEmpty() ? juce::String (unnamedText) + " settings" : displayText) + (modified ? " (changed)" : "");
}

void PresetBox::setName (const juce::String& text)
{
    if (text == displayText)
        return;
    displayText = text;
    // Has to follow the assignment, since the title is built from the stored text by way of
    // getTooltip.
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

PresetBox::TextLayout PresetBox::layoutText (const juce::Graphics& g) const
{
    // At the design size the name starts at a fixed place; where the text grows to stay readable
    // it starts just after the grown label and may reach nearer the arrow.
    TextLayout layout { readableFont (g, makeFont (12.0f, 0)), 66.5f, (float) getWidth() - 28.5f };
    // A height above 12 means that readableFont enlarged the text for this scale.
    if (layout.font.getHeight() > 12.0f)
    {
        // The 12 is the left edge of the label in paint; the two must change together.
        layout.nameLeft = 12.0f + layout.font.getStringWidthFloat ("PRESET") + 8.0f;
        // The arrow begins 21 from the right edge, so 3 pixels stay free before it.
        layout.nameRight = (float) getWidth() - 24.0f;
    }
    return layout;
}

bool PresetBox::fits (const TextLayout& layout, const juce::String& name)
{
    // Room for the "*" is counted even for an unchanged preset, so the answer holds once it is
    // modified.
    return layout.font.getStringWidthFloat (name) + layout.font.getStringWidthFloat ("*") + 2.0f <= layout.nameRight - layout.nameLeft;
}

bool PresetBox::showsWhole (const juce::String& name, float devicePixelsPerUnit) const
{
    // Nothing is drawn on this image; it only provides a Graphics that carries the scale.
    juce::Image probe (juce::Image::ARGB, 1, 1, false);
    juce::Graphics g (probe);
    g.addTransform (juce::AffineTransform::scale (devicePixelsPerUnit));
    return fits (layoutText (g), name);
}

void PresetBox::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const float W = (float) getWidth(), H = (float) getHeight();
    drawButtonFace (g, { 0.5f, 0.5f, juce::jmax (W - 1.0f, 0.0f), juce::jmax (H - 1.0f, 0.0f) }, isMouseOver (false));

    const auto layout = layoutText (g);
    g.setFont (layout.font);
    const juce::Rectangle<float> labelArea (12.0f, 0.5f, juce::jmax (W - 25.0f, 0.0f), juce::jmax (H - 1.0f, 0.0f));
    g.setColour (p.textSecondary);
    g.drawText ("PRESET", labelArea, juce::Justification::centredLeft, true);

    // The name, shortened with an ellipsis when it does not fit, and the "*" right after it.
    const bool unnamed = displayText.isEmpty();
    const auto shown = unnamed ? juce::String (unnamedText) : displayText;
    g.setColour (unnamed ? p.textSecondary : p.text);
    const auto& nameFont = layout.font;
    const float nameSpace = juce::jmax (layout.nameRight - layout.nameLeft, 0.0f);
    const float markWidth = modified ? nameFont.getStringWidthFloat ("*") + 2.0f : 0.0f;
    // The mark's room comes off first: with 105 available and a mark taking 8, a long name gets 97
    // and ends in an ellipsis there. A short name keeps its own width, so the "*" follows it
    // directly.
    const float nameWidth = juce::jmin (nameFont.getStringWidthFloat (shown), juce::jmax (nameSpace - markWidth, 0.0f));
    g.drawText (shown, juce::Rectangle<float> (layout.nameLeft, 0.5f, modified ? nameWidth + 1.0f : nameSpace, juce::jmax (H - 1.0f, 0.0f)),
                juce::Justification::centredLeft, true);
    if (modified)
        g.drawText ("*", juce::Rectangle<float> (layout.nameLeft + nameWidth + 2.0f, 0.5f, markWidth, juce::jmax (H - 1.0f, 0.0f)),
                    juce::Justification::centredLeft, false);

    if (showsFocusRing())
        focusRing::draw (g, getLocalBounds().toFloat(), 9.0f);

    // The "▾" at the right: drawn as a path, since Poppins has no glyph for it.
    const float arrowWidth = 7.0f, arrowHeight = 4.5f;
    const float right = labelArea.getRight() - 1.0f, midY = labelArea.getCentreY();
    juce::Path arrow;
    // Two points on top and one below; the right corner is 14 from the box's edge.
    arrow.addTriangle (right - arrowWidth, midY - arrowHeight / 2.0f, right, midY - arrowHeight / 2.0f,
                       right - arrowWidth / 2.0f, midY + arrowHeight / 2.0f);
    g.setColour (p.textSecondary);
    g.fillPath (arrow);
}
} // namespace ziv
