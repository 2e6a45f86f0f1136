/*
 * Draws the resize corner and leaves the dragging to the framework's base class.
 */
#include "ResizeHandle.h"

#include "ui/design/Palette.h"

namespace ziv
{
ResizeHandle::ResizeHandle (juce::Component& resized, juce::ComponentBoundsConstrainer* constrainer)
    : ResizableCornerComponent (&resized, constrainer)
{
    setTitle ("Resize");
    // Without this the hover colour chosen in paint() would not follow the mouse.
    setRepaintsOnMouseActivity (true);
}

void ResizeHandle::paint (juce::Graphics& g)
{
    const float side = (float) juce::jmin (getWidth(), getHeight());
    const float unit = side / designSize;
    const auto colour = isMouseOverOrDragging() ? accents().primary : palette().textTertiary;
    g.setColour (colour);
    // Strokes from the lower-left to the upper-right, nearer the corner each time.
    const float right = (float) getWidth() - 3.0f * unit, bottom = (float) getHeight() - 3.0f * unit;
    // At the design size the longest stroke runs from (2, 11) to (11, 2); other sizes scale it,
    // but never thinner than one pixel.
    for (const float reach : { 9.0f, 6.0f, 3.0f })
        g.drawLine (right - reach * unit, bottom, right, bottom - reach * unit, juce::jmax (1.0f, 1.2f * unit));
}
} // namespace ziv
