#include "Knob.h"

#include "Explained.h"

#include "ui/design/Palette.h"
#include "PressableControl.h"
#include "ui/design/ReadableText.h"
#include "ui/design/SharedGfx.h"
#include "ui/design/TrackedText.h"
#include "TypedValue.h"

namespace ziv
{
namespace
{
constexpr int largeDialFrom = 150;  // dials this size and up get the large texts
constexpr int pageSteps = 10;
// One wheel notch as the framework reports it on Linux; other systems report more per notch.
constexpr float wheelNotch = 50.0f / 256.0f;

bool isFine (const juce::ModifierKeys& mods) noexcept
{
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown();
}

// The one value field open, in any knob: opening another closes it, and a dial that the window
// hands the focus back to passes it on to the open field. Message thread only.
juce::Component::SafePointer<Knob> knobWithOpenField;
} // namespace

Knob::Dial::Dial (Knob& k) : owner (k)
{
    setWantsKeyboardFocus (true);
    focusRing::drawnByParent (*this);
}

void Knob::Dial::mouseDown (const juce::MouseEvent& e)
{
    owner.followParameter();  // the hand starts from what the host last set
    if (e.mods.isPopupMenu())
    {
        owner.showContextMenu();
        return;
    }
    // The second click of a double-click resets instead (the slider's own handling).
    if (! isEnabled() || e.getNumberOfClicks() > 1)
        return;

    lastScreenPosition = e.eventComponent->localPointToGlobal (e.position);
    dragProportion = valueToProportionOfLength (getValue());
    drag = std::make_unique<ScopedDragNotification> (*this);
}

void Knob::Dial::mouseDrag (const juce::MouseEvent& e)
{
    if (drag == nullptr)
        return;

    // Screen distance, so the window's scale does not change how far a drag goes; right and up
    // both raise the value. Each move counts at the speed of its own modifiers.
    const auto now = e.eventComponent->localPointToGlobal (e.position);
    const float moved = (now.x - lastScreenPosition.x) - (now.y - lastScreenPosition.y);
    lastScreenPosition = now;
    dragProportion = juce::jlimit (0.0, 1.0, dragProportion + (double) (moved / dragPixelsForFullRange * (isFine (e.mods) ? fineFactor : 1.0f)));
    setValue (proportionOfLengthToValue (dragProportion), juce::sendNotificationSync);
}

void Knob::Dial::mouseUp (const juce::MouseEvent&)
{
    drag.reset();
}

void Knob::Dial::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled() || drag != nullptr)
        return;

    owner.followParameter();
    float delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    if (wheel.isReversed)
        delta = -delta;
    // Whole notches step; a touchpad's small moves add up to them.
    wheelNotches += delta / wheelNotch;
    const float notches = std::trunc (wheelNotches);
    wheelNotches -= notches;
    if (notches != 0.0f)
        setValueAsGesture (getValue() + (double) notches * owner.getStep (isFine (e.mods)));
}

bool Knob::Dial::keyPressed (const juce::KeyPress& key)
{
    owner.followParameter();  // the steps count from what the host last set
    const auto code = key.getKeyCode();
    const bool fine = key.getModifiers().isShiftDown();
    double target;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        target = getValue() + owner.getStep (fine);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        target = getValue() - owner.getStep (fine);
    else if (code == juce::KeyPress::pageUpKey)
        target = getValue() + pageSteps * owner.getStep (false);
    else if (code == juce::KeyPress::pageDownKey)
        target = getValue() - pageSteps * owner.getStep (false);
    else if (code == juce::KeyPress::homeKey)
        target = getMinimum();
    else if (code == juce::KeyPress::endKey)
        target = getMaximum();
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        target = getDoubleClickReturnValue();
    else if (code == juce::KeyPress::returnKey)
    {
        focusRing::keyboardUsed();
        owner.showValueEditor();
        return true;
    }
    else
        return false;

    focusRing::keyboardUsed();
    setValueAsGesture (target);
    return true;
}

void Knob::Dial::focusGained (FocusChangeType cause)
{
    // A window handing the focus back to what had it before a menu opened (the dial that opened
    // it) must not take it from the value field the menu opened.
    if (cause == focusChangedDirectly && knobWithOpenField != nullptr && knobWithOpenField->valueEditor != nullptr)
    {
        knobWithOpenField->valueEditor->grabKeyboardFocus();
        return;
    }
    focusRing::focusArrived (cause);
    owner.repaint();
}

void Knob::Dial::focusLost (FocusChangeType)
{
    owner.repaint();
}

juce::String Knob::Dial::getTooltip()
{
    owner.followParameter();
    return explainedTooltip (getTitle() + ": " + owner.getValueText(), getHelpText());
}

void Knob::Dial::setValueAsGesture (double value)
{
    owner.followParameter();  // a step or a reset starts from what the host last set
    const ScopedDragNotification gesture (*this);
    setValue (juce::jlimit (getMinimum(), getMaximum(), value), juce::sendNotificationSync);
}

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::String captionText,
            int dialDiameter, std::function<juce::String (float)> formatter, bool bipolar, juce::String left,
            juce::String right)
    : slider (*this),
      parameter (state.getParameter (parameterID)),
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
    slider.setMouseDragSensitivity ((int) dragPixelsForFullRange);
    slider.setVelocityBasedMode (false);
    if (bipolar)
        slider.getProperties().set ("bipolar", true);
    addAndMakeVisible (slider);

    if (parameter != nullptr)
    {
        // The parameter's own range, its steps snapped in its own single precision: a value shown is
        // the value the parameter holds.
        const auto range = parameter->getNormalisableRange();
        slider.setNormalisableRange ({ (double) range.start, (double) range.end,
                                       [range] (double, double, double proportion) { return (double) range.convertFrom0to1 ((float) proportion); },
                                       [range] (double, double, double value) { return (double) range.convertTo0to1 ((float) value); },
                                       [range] (double, double, double value) { return (double) range.snapToLegalValue ((float) value); } });
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
        slider.setTitle (parameter->getName (64));
        // What the hand does goes to the host at once, each change inside the gesture around it.
        slider.onDragStart = [this] { parameter->beginChangeGesture(); };
        slider.onDragEnd = [this] { parameter->endChangeGesture(); };
    }
    slider.onValueChange = [this]
    {
        if (parameter != nullptr && ! following)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) slider.getValue()));
        repaint();
    };
    followParameter();
    // The value text assistive technology reads is the one under the dial.
    slider.textFromValueFunction = [this] (double v)
    {
        return valueFormatter ? valueFormatter ((float) v) : (parameter != nullptr ? parameter->getText (parameter->convertTo0to1 ((float) v), 0) : juce::String (v));
    };
    slider.valueFromTextFunction = [this] (const juce::String& text) { return parseTypedValue (text, getUnit()).value_or (slider.getValue()); };

    setSize (juce::jmax (96, diameter), diameter + (leftLabel.isNotEmpty() ? 52 : 40));
}

Knob::~Knob() = default;

void Knob::followParameter()
{
    if (parameter == nullptr)
        return;
    const double value = parameter->convertFrom0to1 (parameter->getValue());
    if (value == slider.getValue())
        return;
    const juce::ScopedValueSetter<bool> showing (following, true);
    slider.setValue (value, juce::sendNotificationSync);
}

double Knob::getStep (bool fine) const noexcept
{
    // A tenth of the parameter's resolution's decade: 1 % or 1 dB, 0.1 with Shift.
    const double interval = parameter != nullptr ? (double) parameter->getNormalisableRange().interval : 0.0;
    const double unit = interval > 0.0 ? interval : (slider.getMaximum() - slider.getMinimum()) / 1000.0;
    return fine ? unit : unit * 10.0;
}

juce::String Knob::getValueText()
{
    return slider.getTextFromValue (slider.getValue());
}

void Knob::resetToDefault()
{
    slider.setValueAsGesture (slider.getDoubleClickReturnValue());
}

juce::String Knob::getUnit()
{
    return unitOfValueText (getValueText());
}

bool Knob::commitTypedValue (const juce::String& text)
{
    const auto value = parseTypedValue (text, getUnit());
    if (! value.has_value())
        return false;
    slider.setValueAsGesture (*value);
    return true;
}

void Knob::showContextMenu()
{
    followParameter();
    buildContextMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&slider).withDeletionCheck (*this));
}

juce::PopupMenu Knob::buildContextMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    juce::Component::SafePointer<Knob> self (this);
    menu.addItem (juce::String (juce::CharPointer_UTF8 ("Enter value\xe2\x80\xa6")), [self] { if (self != nullptr) self->showValueEditor(); });
    menu.addItem ("Reset to default", [self] { if (self != nullptr) self->resetToDefault(); });

    // Inside a host that offers one, its own menu for this parameter: automation, MIDI learn.
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>(); editor != nullptr && parameter != nullptr)
        if (auto* host = editor->getHostContext())
            if (auto hostMenu = host->getContextMenuForParameter (parameter))
            {
                const auto items = hostMenu->getEquivalentPopupMenu();
                if (items.getNumItems() > 0)
                {
                    menu.addSeparator();
                    for (juce::PopupMenu::MenuItemIterator it (items); it.next();)
                        menu.addItem (it.getItem());
                }
            }
    return menu;
}

float Knob::getCaptionTop() const
{
    // Below the dial, and below the end labels when there are any.
    return (float) diameter + 2.0f + (leftLabel.isNotEmpty() ? 10.0f : 0.0f);
}

juce::Rectangle<float> Knob::getValueTextArea() const
{
    const bool small = diameter < largeDialFrom;
    return { 0.0f, getCaptionTop() + (small ? 17.0f : 20.0f), (float) getWidth(), small ? 16.0f : 24.0f };
}

juce::Font Knob::getValueFont() const
{
    return diameter < largeDialFrom ? makeFont (12.5f, 0) : makeFont (20.0f, 1);
}

void Knob::showValueEditor()
{
    if (valueEditor != nullptr)
        return;
    // One field at a time: the other one closes as a click elsewhere would close it.
    if (knobWithOpenField != nullptr && knobWithOpenField != this)
        knobWithOpenField->closeValueEditor (Close::keepingValidText);
    knobWithOpenField = this;

    followParameter();
    const auto& p = palette();
    valueEditor = std::make_unique<juce::TextEditor>();
    auto& editor = *valueEditor;
    editor.setJustification (juce::Justification::centred);
    editor.setFont (readableFont (*this, getValueFont()));
    editor.setColour (juce::TextEditor::backgroundColourId, p.controlFill);
    editor.setColour (juce::TextEditor::textColourId, p.text);
    editor.setColour (juce::TextEditor::highlightColourId, accents().primary.withAlpha (0.35f));
    editor.setColour (juce::TextEditor::outlineColourId, accents().primary);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, accents().primary);
    editor.setIndents (2, 0);
    editor.setBorder ({ 1, 1, 1, 1 });
    editor.setTitle (slider.getTitle());
    editor.setBounds (getValueTextArea().reduced (8.0f, 0.0f).getSmallestIntegerContainer());
    editor.setText (getValueText(), false);
    editor.onReturnKey = [this] { takeTypedValue(); };
    editor.onEscapeKey = [this] { closeValueEditor (Close::cancelling); };
    editor.onFocusLost = [this] { focusLeftField(); };
    addAndMakeVisible (editor);
    editor.grabKeyboardFocus();
    editor.selectAll();
    repaint();
}

// Heard after the focus moved (the field tells it asynchronously).
void Knob::focusLeftField()
{

    // Unless the focus came back before this was heard: the window passed through on its way
    // back to the field (as it activates), which is no choice of the user's.
    if (valueEditor == nullptr || valueEditor->hasKeyboardFocus (true))
        return;
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool stillInEditor = focused != nullptr && getTopLevelComponent()->isParentOf (focused);
    // A click elsewhere in the editor takes a value; text that is no value is refused as Return
    // refuses it (the field stays, marked, with the keys). Keys gone to another window: the field
    // closes without a change.
    if (stillInEditor && ! parseTypedValue (valueEditor->getText(), getUnit()).has_value())
    {
        takeTypedValue();
        valueEditor->grabKeyboardFocus();
        return;
    }
    closeValueEditor (Close::keepingValidText);
}

void Knob::takeTypedValue()
{
    if (valueEditor == nullptr)
        return;
    if (parseTypedValue (valueEditor->getText(), getUnit()).has_value())
    {
        closeValueEditor (Close::takingText);
        return;
    }
    // Refused: the field stays, its text marked and its outline in the warning colour; the
    // value stays as it was. Escape leaves, or another try.
    auto& editor = *valueEditor;
    editor.setColour (juce::TextEditor::outlineColourId, accents().warning);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, accents().warning);
    editor.setTooltip ("Type a number" + (getUnit().isNotEmpty() ? " in " + getUnit() : juce::String()));
    editor.selectAll();
    editor.repaint();
}

void Knob::closeValueEditor (Close how)
{
    if (valueEditor == nullptr)
        return;
    if (knobWithOpenField == this)
        knobWithOpenField = nullptr;
    // Taken out first: giving the focus back below makes the field call this again.
    closedValueEditor = std::move (valueEditor);
    auto& editor = *closedValueEditor;
    const auto text = editor.getText();
    const bool hadKeys = editor.hasKeyboardFocus (true);
    removeChildComponent (&editor);
    if (how != Close::cancelling)
        commitTypedValue (text);
    // Return or Escape give the keys back to the dial; a field closed because the keys went
    // elsewhere leaves them there.
    if (how != Close::keepingValidText && hadKeys && isShowing())
        slider.grabKeyboardFocus();
    repaint();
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

    if (leftLabel.isNotEmpty())
    {
        g.setColour (p.textSecondary);
        g.setFont (readableFont (g, makeFont (9.5f, 0)));
        const juce::Rectangle<float> labels (4.0f, (float) diameter - 10.0f, w - 8.0f, 12.0f);
        g.drawText (leftLabel, labels, juce::Justification::centredLeft, true);
        g.drawText (rightLabel, labels, juce::Justification::centredRight, true);
    }

    g.setColour (p.text);
    drawTrackedText (g, caption, { 0.0f, getCaptionTop(), w, small ? 16.0f : 18.0f }, makeFont (small ? 11.0f : 13.0f, 2),
                     small ? 2.0f : 3.0f, juce::Justification::centred);

    if (valueEditor == nullptr)
    {
        g.setColour (small ? p.textSecondary : p.text);
        g.setFont (readableFont (g, getValueFont()));
        g.drawText (getValueText(), getValueTextArea(), juce::Justification::centred, false);
    }

    if (slider.showsFocusRing())
        focusRing::draw (g, getLocalBounds().toFloat(), 12.0f);
}
} // namespace ziv
