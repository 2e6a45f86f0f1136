/*
 * Turns a mouse release inside the control, Space or Return, and assistive technology's actions
 * into one call of the subclass's press(). Focus changes only ask for a repaint; drawing the ring
 * is left to the subclass's paint(). The accessibility handler keeps no copy of the state but asks
 * the control each time, though readsState is read just once, when the handler is built, so a
 * subclass sets it in its constructor.
 */
#include "PressableControl.h"

#include "Explained.h"

namespace ziv
{
PressableControl::PressableControl (juce::AccessibilityRole accessibilityRole) : role (accessibilityRole)
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PressableControl::setExplanation (const juce::String& explanation)
{
    // The help text is the single store: explained() and the accessibility handler both read it
    // from there.
    setHelpText (explanation);
}

juce::String PressableControl::explained (const juce::String& nameAndState) const
{
    return explainedTooltip (nameAndState, getHelpText());
}

void PressableControl::mouseUp (const juce::MouseEvent& e)
{
    // Unless pressOnAnyRelease is set, dragging off the control before letting go cancels the
    // press.
    if (pressOnAnyRelease || getLocalBounds().contains (e.getPosition()))
        press();
}

// Comparing with a bare key code matches only without modifiers, so Ctrl+Space is passed on too.
// False lets the key travel on to the parent components.
bool PressableControl::keyPressed (const juce::KeyPress& key)
{
    // Only while the keyboard is in use: after a click, Space stays the host's (its transport).
    if (! showsFocusRing() || (key != juce::KeyPress::spaceKey && key != juce::KeyPress::returnKey))
        return false;
    press();
    return true;
}

void PressableControl::focusGained (FocusChangeType cause)
{
    focusRing::focusArrived (cause);
    repaint();
}

void PressableControl::focusLost (FocusChangeType)
{
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> PressableControl::createAccessibilityHandler()
{
    // The control's state text as a value that assistive technology reads but cannot set.
    class StateValue : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit StateValue (PressableControl& c) : control (c) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return control.getStateText(); }
        void setValueAsString (const juce::String&) override {}

    private:
        PressableControl& control;
    };

    class Handler : public juce::AccessibilityHandler
    {
    public:
        // Both actions call press(), so a toggle flips whatever state the control has then. The
        // captured reference stays valid because the component owns its handler.
        Handler (PressableControl& c, juce::AccessibilityRole r)
            : AccessibilityHandler (c, r, juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [&c] { c.press(); })
                                                .addAction (juce::AccessibilityActionType::toggle, [&c] { c.press(); }),
                                    c.readsState ? Interfaces { std::make_unique<StateValue> (c) } : Interfaces {}),
              control (c)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            auto state = AccessibilityHandler::getCurrentState();
            // Three cases: no value leaves a plain button, false gives a checkable but unchecked
            // switch, true a checked one.
            if (const auto on = control.getSwitchState())
            {
                state = state.withCheckable();
                if (*on)
                    state = state.withChecked();
            }
            return state;
        }

        juce::String getHelp() const override { return control.getHelpText(); }

    private:
        PressableControl& control;
    };

    return std::make_unique<Handler> (*this, role);
}
} // namespace ziv
