#include "Toggle.h"

#include "Palette.h"
#include "SharedGfx.h"
#include "TrackedText.h"

namespace ziv
{
namespace
{
constexpr float trackWidth = 34.0f, trackHeight = 18.0f, thumbSize = 12.0f, captionX = 43.0f;
}

Toggle::Toggle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::String captionText)
    : caption (std::move (captionText)),
      attachment (*state.getParameter (parameterID), [this] (float value)
                  {
                      on = value > 0.5f;
                      repaint();
                  })
{
    attachment.sendInitialUpdate();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Toggle::mouseUp (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();
    if (pos.x >= 0 && pos.x < getWidth() && pos.y >= 0 && pos.y < getHeight())
        attachment.setValueAsCompleteGesture (on ? 0.0f : 1.0f);
}

void Toggle::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const float t = ((float) getHeight() - trackHeight) / 2.0f;

    if (on)
    {
        g.setGradientFill (juce::ColourGradient (accents().primary, 0.0f, 0.0f, accents().secondary, trackWidth, 0.0f, false));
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
    g.fillEllipse (on ? 19.0f : 3.0f, t + 3.0f, thumbSize, thumbSize);

    g.setColour (p.text);
    drawTrackedText (g, caption, { captionX, 0.0f, juce::jmax (0.0f, (float) getWidth() - captionX), (float) getHeight() },
                     makeFont (10.5f, 2), 2.0f, juce::Justification::centredLeft);
}
} // namespace ziv
