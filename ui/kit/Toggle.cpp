/*
 * Shows and changes one boolean parameter. Control runs in a loop: a press only asks the parameter
 * for the opposite value, and the attachment's callback then sets `on` and repaints. Changes from
 * the host take the same path, so the picture follows the parameter and not the click.
 */
#include "Toggle.h"

#include "ui/design/Palette.h"
#include "ui/design/SharedGfx.h"
#include "ui/design/TrackedText.h"

namespace ziv
{
namespace
{
constexpr float trackWidth = 34.0f, trackHeight = 18.0f, thumbSize = 12.0f, captionX = 43.0f;
}

Toggle::Toggle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::String captionText)
    : PressableControl (juce::AccessibilityRole::toggleButton),
      caption (std::move (captionText)),
      attachment (*state.getParameter (parameterID), [this] (float value)
                  {
                      on = value > 0.5f;
                      // There may be no handler, for instance while the control is not yet in a
                      // window.
                      if (auto* handler = getAccessibilityHandler())
                          handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
                      repaint();
                  })
{
    // Brings in the parameter's present value. It has to wait for the constructor's body: `on` is
    // declared after `attachment`, so its default of false would overwrite a value set any
    // earlier.
    attachment.sendInitialUpdate();
    setTitle (state.getParameter (parameterID)->getName (64));
}

void Toggle::press()
{
    // Begins the gesture, sets the value and ends the gesture in one call, so the host sees one
    // finished change.
    attachment.setValueAsCompleteGesture (on ? 0.0f : 1.0f);
}

juce::String Toggle::getTooltip()
{
    return explained (getTitle() + (on ? ": On" : ": Off"));
}

void Toggle::paint (juce::Graphics& g)
{
    const auto& p = palette();
    // Centres the track vertically: a height of 24 gives t = 3.
    const float t = ((float) getHeight() - trackHeight) / 2.0f;

    if (on)
    {
        const auto& a = accents();
        if (warnsWhenOn)
            g.setGradientFill (juce::ColourGradient (a.warning, 0.0f, 0.0f, a.warning.interpolatedWith (a.secondary, 0.35f), trackWidth, 0.0f, false));
        else
            g.setGradientFill (juce::ColourGradient (a.primary, 0.0f, 0.0f, a.secondary, trackWidth, 0.0f, false));
        g.fillRoundedRectangle (0.0f, t, trackWidth, trackHeight, 9.0f);
    }
    else
    {
        g.setColour (p.switchTrack);
        g.fillRoundedRectangle (0.0f, t, trackWidth, trackHeight, 9.0f);
        g.setColour (p.line);
        g.drawRoundedRectangle (0.5f, t + 0.5f, trackWidth - 1.0f, trackHeight - 1.0f, 9.0f, 1.0f);
    }

    g.setColour (on ? juce::Colours::white : p.textTertiary);
    // The thumb keeps a margin of 3 at either end: 34 - 12 - 3 = 19 when on.
    g.fillEllipse (on ? 19.0f : 3.0f, t + 3.0f, thumbSize, thumbSize);

    if (showsFocusRing())
        focusRing::draw (g, { -3.0f, t - 3.0f, trackWidth + 6.0f, trackHeight + 6.0f }, 12.0f);

    g.setColour (p.text);
    drawTrackedText (g, caption, { captionX, 0.0f, juce::jmax (0.0f, (float) getWidth() - captionX), (float) getHeight() },
                     makeFont (10.5f, 2), 2.0f, juce::Justification::centredLeft);
}
} // namespace ziv
