#include "Knob.h"

#include "Palette.h"
#include "SharedGfx.h"
#include "TrackedText.h"

namespace ziv
{
namespace
{
constexpr int largeDialFrom = 150;          // dials this size and up get the large texts
constexpr int dragPixelsForFullRange = 240;
}

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::String captionText,
            int dialDiameter, std::function<juce::String (float)> formatter, bool bipolar, juce::String left,
            juce::String right)
    : parameter (state.getParameter (parameterID)),
      caption (std::move (captionText)),
      valueFormatter (std::move (formatter)),
      leftLabel (std::move (left)),
      rightLabel (std::move (right)),
      diameter (dialDiameter)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The same 270° sweep the look-and-feel paints.
    slider.setRotaryParameters (3.926991f, 8.63938f, true);
    slider.setMouseDragSensitivity (dragPixelsForFullRange);
    slider.setVelocityBasedMode (false);
    if (bipolar)
        slider.getProperties().set ("bipolar", true);
    slider.onValueChange = [this] { repaint(); };
    addAndMakeVisible (slider);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);
    if (parameter != nullptr)
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));

    setSize (juce::jmax (96, diameter), diameter + (leftLabel.isNotEmpty() ? 52 : 40));
}

void Knob::resized()
{
    slider.setBounds ((getWidth() - diameter) / 2, 0, diameter, diameter);
}

void Knob::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const float w = (float) getWidth();
    const bool small = diameter < largeDialFrom;
    float y = (float) diameter + 2.0f;

    if (leftLabel.isNotEmpty())
    {
        g.setColour (p.textSecondary);
        g.setFont (makeFont (9.5f, 0));
        const juce::Rectangle<float> labels (4.0f, y - 12.0f, w - 8.0f, 12.0f);
        g.drawText (leftLabel, labels, juce::Justification::centredLeft, true);
        g.drawText (rightLabel, labels, juce::Justification::centredRight, true);
        y += 10.0f;
    }

    g.setColour (p.text);
    drawTrackedText (g, caption, { 0.0f, y, w, small ? 16.0f : 18.0f }, makeFont (small ? 11.0f : 13.0f, 2),
                     small ? 2.0f : 3.0f, juce::Justification::centred);

    const double v = slider.getValue();
    const auto text = valueFormatter ? valueFormatter ((float) v)
                                     : (parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String ((float) v, 0));
    g.setColour (small ? p.textSecondary : p.text);
    g.setFont (small ? makeFont (12.5f, 0) : makeFont (20.0f, 1));
    g.drawText (text, juce::Rectangle<float> (0.0f, y + (small ? 17.0f : 20.0f), w, small ? 16.0f : 24.0f),
                juce::Justification::centred, false);
}
} // namespace ziv
