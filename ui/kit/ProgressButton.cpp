/*
 * Shows a task's progress, with the optional value as the only mark of idle or busy: none means
 * idle, and any number, even 0, means running. setProgress() stores it, and painting, tooltip and
 * state text all read it back. A press only calls onClick and changes nothing here, so the owner
 * decides whether it starts or cancels, then reports through setProgress().
 */
#include "ProgressButton.h"

#include "IconButton.h"
#include "ui/design/Palette.h"
#include "ui/design/SharedGfx.h"
#include "ui/design/TrackedText.h"

namespace ziv
{
namespace
{
// ringLeft is measured to the middle of the stroke, so the ring's outer edge lies at 8.
constexpr float ringRadius = 6.0f, ringLeft = 9.0f, ringThickness = 2.0f, captionGap = 7.0f;
// The progress is shown in steps this fine: no repaint or announcement for less.
constexpr float progressStep = 0.01f;
} // namespace

ProgressButton::ProgressButton (juce::String idle, juce::String busy)
    : PressableControl (juce::AccessibilityRole::button), caption (std::move (idle)), busyCaption (std::move (busy))
{
    readsState = true;
}

void ProgressButton::setProgress (std::optional<float> value, const juce::String& text)
{
    // Clamped, then rounded to a step: 0.4237 becomes 0.42 and 1.3 becomes 1. Values in the same
    // step give the identical float, which the exact comparison below relies on.
    if (value)
        value = std::round (juce::jlimit (0.0f, 1.0f, *value) / progressStep) * progressStep;
    // Going from none to 0 counts as a change, and so does new text at the same progress.
    if (value == progress && text == stateText)
        return;
    progress = value;
    stateText = text;
    repaint();
    // Sent after the fields are stored, so a reader that asks at once gets the new value. The
    // handler can be null, for instance while the button is in no window.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void ProgressButton::press()
{
    if (onClick)
        onClick();
}

juce::String ProgressButton::getStateText() const
{
    if (! progress)
        return {};
    // "listening" at 0.42 reads "listening, 42 %". Rounding guards against a product that lands
    // just below the whole number.
    return (stateText.isNotEmpty() ? stateText + ", " : juce::String()) + juce::String (juce::roundToInt (*progress * 100.0f)) + " %";
}

juce::String ProgressButton::getTooltip()
{
    return explained (progress ? getTitle() + ": " + getStateText() : getTitle());
}

void ProgressButton::mouseEnter (const juce::MouseEvent&) { repaint(); }
void ProgressButton::mouseExit (const juce::MouseEvent&) { repaint(); }

void ProgressButton::paint (juce::Graphics& g)
{
    const auto& p = palette();
    // One pixel less than the bounds, shifted by half: a width of 100 gives a face from 0.5 to
    // 99.5, its outline on pixel centres.
    const float W = (float) juce::jmax (0, getWidth() - 1), H = (float) juce::jmax (0, getHeight() - 1);
    drawButtonFace (g, { 0.5f, 0.5f, W, H }, isMouseOver (false));
    if (showsFocusRing())
        focusRing::draw (g, getLocalBounds().toFloat(), 9.0f);

    // The ring: a quiet track, and over it the progress from twelve o'clock, clockwise.
    const juce::Point<float> centre { ringLeft + ringRadius, (float) getHeight() / 2.0f };
    g.setColour (p.line);
    g.drawEllipse (juce::Rectangle<float> (2.0f * ringRadius, 2.0f * ringRadius).withCentre (centre), ringThickness);
    if (progress)
    {
        // At least a twentieth of the circle is drawn, so a task at 0 already shows a mark; the
        // text still says 0 %.
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f, 0.0f,
                           juce::jmax (0.05f, *progress) * juce::MathConstants<float>::twoPi, true);
        g.setColour (accents().primary);
        g.strokePath (arc, juce::PathStrokeType (ringThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else
    {
        g.setColour (p.textSecondary);
        g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (centre));
    }

    // 9 + 12 + 7 puts the caption at 28, whichever caption is shown.
    const float x = ringLeft + 2.0f * ringRadius + captionGap;
    g.setColour (p.text);
    drawTrackedText (g, progress ? busyCaption : caption, { x, 0.0f, juce::jmax (0.0f, (float) getWidth() - x), (float) getHeight() },
                     makeFont (10.5f, 2), 2.0f, juce::Justification::centredLeft);
}
} // namespace ziv
