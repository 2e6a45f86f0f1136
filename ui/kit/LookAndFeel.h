#pragma once

#include "KeptPicture.h"

namespace ziv
{
// The kit's look for the framework's widgets: Poppins everywhere, accent buttons and menus,
// and rotary sliders drawn as the kit's knob.
//
// Component properties it reads: "bipolar" on a slider (the value arc starts at the top),
// "primary" on a button (accent look), "dark" on a button (fixed dark look in both themes).
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel() = default;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    // Menus keep their design size whatever the window's size: readable in a small window, not
    // oversized in a large one.
    bool shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&) override;

    juce::Font getLabelFont (juce::Label&) override;

    // Dialogs and tooltips in the kit's typeface too (the framework's own take the system's sans).
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // A complete knob: scale ticks, track, value arc, body, cap, pointer and end dot. The body and
    // cap, which only the look, the highlight and the enabled state change, are copied from `body`
    // when it is given, kept for the component `owner`.
    void drawKnob (juce::Graphics&, juce::Rectangle<float> area, float proportion, bool bipolar, bool highlighted,
                   bool enabled, KeptPicture* body = nullptr, const juce::Component* owner = nullptr);
};

// A primary button's glow reaches 3 pixels beyond its bounds: this lets the button paint there,
// and repaints that margin with it, so the glow is drawn whole instead of cut off at the bounds.
void showGlowWhole (juce::Button&);
} // namespace ziv
