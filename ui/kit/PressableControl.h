#pragma once

#include "FocusRing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace ziv
{
// Base of the kit's clickable controls: pressed by a mouse release inside it, by Space or Return
// while it has the keyboard focus and the keyboard is in use (after a mouse click those keys
// stay the host's), and by assistive technology, which also reads its title, role and (for
// switches) its state. It shows the focus ring while the keyboard is in use.
class PressableControl : public juce::Component, public juce::TooltipClient
{
public:
    explicit PressableControl (juce::AccessibilityRole);

    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // What a click, Space or Return does.
    virtual void press() = 0;
    // On or off for a switch; nothing for a plain button.
    virtual std::optional<bool> getSwitchState() const { return std::nullopt; }
    // What the control is doing, for a control that runs something ("listening, 40 %"): read by
    // assistive technology as its value. Empty for most.
    virtual juce::String getStateText() const { return {}; }
    // The title, unless the control says more, then what the control does.
    juce::String getTooltip() override { return explained (getTitle()); }

    // One short line on what the control does: under the tooltip's first line, and read by
    // assistive technology as the control's help.
    void setExplanation (const juce::String&);

protected:
    bool showsFocusRing() const { return focusRing::showsOn (*this); }
    juce::String explained (const juce::String& nameAndState) const;
    // A press that began here counts wherever it is released (for controls that flip at once).
    bool pressOnAnyRelease = false;
    // Assistive technology reads getStateText() as the control's value.
    bool readsState = false;

private:
    juce::AccessibilityRole role;
};
} // namespace ziv
