#pragma once

#include "FocusRing.h"
#include "KeptPicture.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ziv
{
// A rotary control bound to a parameter, with its caption and live value text underneath.
// The dial is the slider's own paint, which the kit's look-and-feel draws as a knob.
//
// By hand: a drag moves the value by the full range over the same distance on screen at every
// window size, a tenth as fast with Shift or Ctrl; the wheel steps it (finer with Shift); a
// double-click resets it. Right-click: "Enter value…" (typed into the value text, in the
// knob's unit or none; other text is refused and the field stays; Escape cancels), "Reset to default", then the host's own menu for the parameter. With the keyboard
// focus: arrows step (Shift finer), Page Up/Down step ten times, Home/End go to the ends,
// Delete resets. Every change is one gesture to the host.
//
// The knob shows a change that comes from elsewhere (the host's automation, a preset, undo) when
// followParameter() is called: the editor calls it on every tick, so a host automating on every
// block moves the knob at the editor's frame rate, not once per block.
class Knob : public juce::Component
{
public:
    // Screen pixels (at the window's scale) that a drag needs for the whole range.
    static constexpr float dragPixelsForFullRange = 240.0f;
    static constexpr float fineFactor = 0.1f;

    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::String caption, int diameter,
          std::function<juce::String (float)> valueFormatter, bool bipolar, juce::String leftLabel = {},
          juce::String rightLabel = {});
    ~Knob() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The knob's own steps in real units: the arrows' and the wheel's, and with Shift.
    double getStep (bool fine) const noexcept;
    juce::String getValueText();

    // The right-click menu, and showing it.
    juce::PopupMenu buildContextMenu();
    void showContextMenu();
    void showValueEditor();
    bool isEditingValue() const noexcept { return valueEditor != nullptr; }  // read by the tests alone
    // Takes typed text as the new value; false (and no change) when it holds no number in the
    // knob's unit.
    bool commitTypedValue (const juce::String&);
    // The unit the value text shows ("dB", "%"): the only one a typed value may carry.
    juce::String getUnit();
    void resetToDefault();
    // One short line on what the knob does, under its tooltip's name and value (and its help for
    // assistive technology).
    void setExplanation (const juce::String& explanation) { slider.setHelpText (explanation); }

    // Shows the parameter's present value, when it changed since last shown.
    void followParameter();

    class Dial : public juce::Slider
    {
    public:
        explicit Dial (Knob&);

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void focusGained (FocusChangeType) override;
        void focusLost (FocusChangeType) override;
        juce::String getTooltip() override;

        // Sets a value as one complete gesture.
        void setValueAsGesture (double);
        bool showsFocusRing() const { return focusRing::showsOn (*this); }

        // The knob's body and cap, kept: a drag or a host's automation redraws only what moves.
        KeptPicture body;

    private:
        Knob& owner;
        std::unique_ptr<ScopedDragNotification> drag;
        juce::Point<float> lastScreenPosition;
        double dragProportion = 0.0;
        float wheelNotches = 0.0f;
    };

    Dial slider;

private:
    float getCaptionTop() const;
    juce::Rectangle<float> getValueTextArea() const;
    juce::Font getValueFont() const;
    // Return in the value field: takes the text, or refuses it visibly and keeps the field open.
    void takeTypedValue();
    enum class Close
    {
        takingText,        // Return with a value: taken, the keys back to the dial
        cancelling,        // Escape: nothing changes, the keys back to the dial
        keepingValidText   // the keys went elsewhere (a click, another field): a value is taken
    };
    void closeValueEditor (Close);
    void focusLeftField();

    juce::RangedAudioParameter* parameter;
    bool following = false;  // while the dial is set to the parameter's value
    std::unique_ptr<juce::TextEditor> valueEditor;
    // The field last closed: it is still inside its own callback when it closes, so it is kept until the next.
    std::unique_ptr<juce::TextEditor> closedValueEditor;
    juce::String caption;
    std::function<juce::String (float)> valueFormatter;
    juce::String leftLabel, rightLabel;
    int diameter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace ziv
