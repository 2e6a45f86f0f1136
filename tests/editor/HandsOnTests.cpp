#include "processor/OlmaProcessor.h"
#include "support/GestureCounter.h"
#include "support/ParameterSnapshot.h"
#include "support/ProcessorFixture.h"
#include "support/RealInput.h"
#include "support/ShownEditor.h"
#include "support/ThemeGuard.h"

#include "ui/editor/OlmaEditor.h"
#include "ui/design/Palette.h"
#include "ui/kit/PresetMenu.h"

namespace
{
// Turns whole or partial wheel notches into JUCE's delta: one notch is 50 / 256, about 0.195, and
// a negative count turns the wheel down.
juce::MouseWheelDetails notches (float count)
{
    // Value-initialised, so the horizontal delta and the reversed, smooth and inertial flags are
    // zero or false and deltaY alone moves the knob.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = count * 50.0f / 256.0f;
    return wheel;
}

struct HandsOn : EditorFixture
{
    // Dereferences the lookup directly, so `id` must be a parameter that exists; getParameter
    // returns null for an unknown one.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor->parameters.getParameter (id); }

    // Drags `knob` by `screenPixels` upwards on the screen, whatever the window's scale.
    static void dragUp (ziv::Knob& knob, float screenPixels, juce::ModifierKeys mods = {})
    {
        // Mouse positions are in the slider's own coordinates, so the screen distance is divided
        // by the scale: at scale 2, 60 screen pixels become 30 local ones. Without this a large
        // window would appear to turn the knob faster.
        const float scale = knob.slider.getApproximateScaleFactorForComponent (&knob.slider);
        const juce::Point<float> start (20.0f, 60.0f);
        // Press, moves and release go straight to the slider's handlers as one gesture, which is
        // what lets a caller expect one begin and one end per call.
        knob.slider.mouseDown (mouse (knob.slider, start, mods));
        // In a few moves, as a real drag comes.
        for (int i = 1; i <= 4; ++i)
            knob.slider.mouseDrag (mouse (knob.slider, start.translated (0.0f, -screenPixels / scale * (float) i / 4.0f), mods));
        // Released exactly where the fourth move ended, so letting go adds no further movement.
        knob.slider.mouseUp (mouse (knob.slider, start.translated (0.0f, -screenPixels / scale), mods));
    }

    // A member, so it lives as long as the test does; the focus ring test writes the global
    // ziv::lightTheme.
    ThemeGuard guard;
};

// Opens the knob's value field, replaces its text and presses `key`. The result is a word for the
// assertion to print: empty when the field closed, "still editing" when it stayed open, "no text
// field" when none was found.
juce::String typeInto (ziv::Knob& knob, const juce::String& text, int key = juce::KeyPress::returnKey)
{
    knob.showValueEditor();
    // The field is found as the knob's last child, so this depends on nothing being added to the
    // knob after it.
    auto* field = dynamic_cast<juce::TextEditor*> (knob.getChildComponent (knob.getNumChildComponents() - 1));
    if (field == nullptr)
        return "no text field";
    // Replaces everything in the field, so the value text it opened with does not mix with what is
    // typed.
    field->setText (text);
    field->keyPressed (juce::KeyPress (key));
    pump (10);  // the field answers Return and Escape asynchronously
    return knob.isEditingValue() ? "still editing" : "";
}
} // namespace

// The same drag in screen pixels must give the same change at three window widths, which holds
// only if the knob and dragUp agree on the scale.
TEST_F (HandsOn, ADragCoversTheRangeOverTheSameScreenDistanceAtEverySize)
{
    for (const int width : { 660, 1100, 1760 })
    {
        ShownEditor shown (*processor, width);
        auto& presence = shown.content().presenceKnob;
        // Registered with the processor until the end of this pass, to count how often a drag
        // begins and ends a gesture.
        GestureCounter gestures;
        processor->addListener (&gestures);

        setReal (processor->parameters, "presence", 0.0f);
        // Half the full-range distance from 0 on a 0 to 100 scale should land on 50; the tolerance
        // of 0.6 leaves room for rounding of the pixel positions.
        dragUp (presence, ziv::Knob::dragPixelsForFullRange / 2.0f);
        EXPECT_NEAR (real ("presence"), 50.0f, 0.6f) << width;

        // Shift, or Ctrl: a tenth of the speed.
        dragUp (presence, ziv::Knob::dragPixelsForFullRange / 2.0f, juce::ModifierKeys::shiftModifier);
        // The same half range at a tenth of the speed is 5 rather than 50, so 50 becomes 55; the
        // Ctrl drag below takes those 5 away again.
        EXPECT_NEAR (real ("presence"), 55.0f, 0.6f) << width;
        dragUp (presence, -ziv::Knob::dragPixelsForFullRange / 2.0f, juce::ModifierKeys::ctrlModifier);
        EXPECT_NEAR (real ("presence"), 50.0f, 0.6f) << width;

        // Beyond the end it stays there, and coming back starts moving at once.
        dragUp (presence, ziv::Knob::dragPixelsForFullRange * 2.0f);
        // Compared exactly: a drag of twice the range from 50 must be clamped to the end, not
        // merely come near it.
        EXPECT_EQ (real ("presence"), 100.0f) << width;

        // Four dragUp calls, four gestures, however many moves each one had. The setReal above was
        // heard by the same listener and must not count as one.
        EXPECT_EQ (gestures.begins, 4) << width;
        EXPECT_EQ (gestures.ends, 4) << width;
        // The processor keeps a bare pointer and `gestures` goes out of scope here. The checks
        // above are EXPECTs, which carry on after a failure; an ASSERT would return past this
        // line.
        processor->removeListener (&gestures);
    }
}

TEST_F (HandsOn, TheWheelAndTheKeysStepTheValue)
{
    ShownEditor shown (*processor);
    auto& presence = shown.content().presenceKnob;
    auto& trim = shown.content().trimKnob;
    const auto shift = juce::ModifierKeys::shiftModifier;

    // Presence starts at its default of 40, and the three wheel checks build on each other: up one
    // gives 41, down a fine step of 0.1 gives 40.9, and four quarter notches add 1 to give 41.9.
    presence.slider.mouseWheelMove (mouse (presence.slider, { 50, 50 }), notches (1));
    EXPECT_FLOAT_EQ (real ("presence"), 41.0f);
    presence.slider.mouseWheelMove (mouse (presence.slider, { 50, 50 }, shift), notches (-1));
    EXPECT_FLOAT_EQ (real ("presence"), 40.9f);
    // A touchpad's small moves add up to whole notches.
    for (int i = 0; i < 4; ++i)
        presence.slider.mouseWheelMove (mouse (presence.slider, { 50, 50 }), notches (0.25f));
    EXPECT_FLOAT_EQ (real ("presence"), 41.9f);

    // One key press: the knob that gets it, the parameter to set beforehand, the value it starts
    // from and the value it should reach.
    struct KeyCase
    {
        ziv::Knob* knob;
        const char* id;
        float from;
        juce::KeyPress key;
        float expected;
    };
    // Arrows step by 1, by 0.1 with Shift, and the page keys by 10, stopping at the end of the
    // range (95 goes to 100, not 105). Home and End go to the ends, while Delete and Backspace
    // restore the default: 40 for presence, 0 for trim.
    const KeyCase cases[] = {
        { &presence, "presence", 40.0f, juce::KeyPress (juce::KeyPress::upKey), 41.0f },
        { &presence, "presence", 40.0f, juce::KeyPress (juce::KeyPress::leftKey), 39.0f },
        { &presence, "presence", 40.0f, juce::KeyPress (juce::KeyPress::upKey, shift, 0), 40.1f },
        { &presence, "presence", 40.0f, juce::KeyPress (juce::KeyPress::pageUpKey), 50.0f },
        { &presence, "presence", 95.0f, juce::KeyPress (juce::KeyPress::pageUpKey), 100.0f },
        { &presence, "presence", 40.0f, juce::KeyPress (juce::KeyPress::pageDownKey), 30.0f },
        { &presence, "presence", 40.0f, juce::KeyPress (juce::KeyPress::homeKey), 0.0f },
        { &presence, "presence", 40.0f, juce::KeyPress (juce::KeyPress::endKey), 100.0f },
        { &presence, "presence", 73.0f, juce::KeyPress (juce::KeyPress::deleteKey), 40.0f },
        { &trim, "trim", 0.0f, juce::KeyPress (juce::KeyPress::downKey), -1.0f },
        { &trim, "trim", 0.0f, juce::KeyPress (juce::KeyPress::rightKey, shift, 0), 0.1f },
        { &trim, "trim", -5.0f, juce::KeyPress (juce::KeyPress::backspaceKey), 0.0f },
    };
    for (const auto& c : cases)
    {
        // Set for every row, so no case depends on where the one before it left the knob.
        setReal (processor->parameters, c.id, c.from);
        EXPECT_TRUE (c.knob->slider.keyPressed (c.key)) << c.key.getTextDescription();
        // Steps of 0.1 have no exact float value, hence the small tolerance.
        EXPECT_NEAR (real (c.id), c.expected, 1e-4f) << c.id << " " << c.key.getTextDescription();
    }
    // A key the knob has no use for must come back as not handled, since JUCE then offers it to
    // the parent components.
    EXPECT_FALSE (presence.slider.keyPressed (juce::KeyPress ('q')));
}

TEST_F (HandsOn, TypedValuesAreReadAsPeopleTypeThem)
{
    ShownEditor shown (*processor);
    auto& presence = shown.content().presenceKnob;
    auto& trim = shown.content().trimKnob;
    // The knob writes its negative values with this character rather than the ASCII hyphen, so its
    // own text must be readable again; the cases use both.
    const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));

    // Accepted forms: the unit with or without a space and in either case, a decimal comma, a
    // leading plus, an exponent. A number outside the range is clamped rather than refused, so "99
    // dB" gives trim's maximum of 12 and "-7" gives presence 0.
    const std::tuple<ziv::Knob*, const char*, juce::String, float> cases[] = {
        { &trim, "trim", "3.5", 3.5f },       { &trim, "trim", "3.5 dB", 3.5f },   { &trim, "trim", minus + "3", -3.0f },
        { &trim, "trim", "-4,5dB", -4.5f },   { &trim, "trim", "+2", 2.0f },        { &trim, "trim", "99 dB", 12.0f },
        { &presence, "presence", "40%", 40.0f }, { &presence, "presence", "62.5 %", 62.5f }, { &presence, "presence", "-7", 0.0f },
        { &trim, "trim", "-2 DB", -2.0f },    { &presence, "presence", "1e1", 10.0f },
    };
    for (const auto& [knob, id, text, expected] : cases)
    {
        // None of the expected values is 1, so an entry that was silently ignored cannot pass.
        setReal (processor->parameters, id, 1.0f);
        EXPECT_EQ (typeInto (*knob, text), "") << text;
        EXPECT_FLOAT_EQ (real (id), expected) << text;
    }

    // Not a number, a unit that is not the knob's, or Escape: nothing changes; Return leaves the
    // field open, its text marked.
    const std::tuple<ziv::Knob*, const char*, juce::String, int> refused[] = {
        { &trim, "trim", "loud", juce::KeyPress::returnKey },     { &trim, "trim", "", juce::KeyPress::returnKey },
        { &trim, "trim", "inf", juce::KeyPress::returnKey },      { &trim, "trim", "1e309", juce::KeyPress::returnKey },
        { &trim, "trim", "0x10", juce::KeyPress::returnKey },     { &trim, "trim", "40%", juce::KeyPress::returnKey },
        { &presence, "presence", "3.5 dB", juce::KeyPress::returnKey }, { &presence, "presence", "abc", juce::KeyPress::returnKey },
        { &presence, "presence", "12 %%", juce::KeyPress::returnKey },  { &trim, "trim", "12", juce::KeyPress::escapeKey },
    };
    for (const auto& [knob, id, text, key] : refused)
    {
        // The refused rows start from 1 as well, and finding 1 afterwards shows that neither a
        // parsed fragment nor a clamped value was written. "1e309", for one, must not turn into
        // the maximum.
        setReal (processor->parameters, id, 1.0f);
        const auto outcome = typeInto (*knob, text, key);
        EXPECT_FLOAT_EQ (real (id), 1.0f) << text;
        // For Escape the unchanged value is all that is checked; what follows applies to a field
        // that refused its text and stayed open.
        if (key == juce::KeyPress::escapeKey)
            continue;
        EXPECT_EQ (outcome, "still editing") << text;
        // Fetched again because typeInto keeps its pointer to itself.
        auto* field = dynamic_cast<juce::TextEditor*> (knob->getChildComponent (knob->getNumChildComponents() - 1));
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getHighlightedText(), text) << text;
        // Closes the refused field so that the next row starts with none open; the pump is needed
        // because the field answers the key asynchronously.
        field->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        pump (10);
        EXPECT_FALSE (knob->isEditingValue()) << text;
    }

    // The field starts with the value's text, all of it selected, over the value text.
    setReal (processor->parameters, "trim", -3.0f);
    // Opened directly rather than through typeInto, which would overwrite the initial text being
    // checked here.
    trim.showValueEditor();
    auto* field = dynamic_cast<juce::TextEditor*> (trim.getChildComponent (trim.getNumChildComponents() - 1));
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), minus + "3.0 dB");
    EXPECT_EQ (field->getHighlightedText(), field->getText());
    // Both positions are in the knob's coordinates, so this places the field below the dial, where
    // the value text is.
    EXPECT_GT (field->getY(), trim.slider.getBottom());
    EXPECT_TRUE (field->hasKeyboardFocus (false));
    // Clicking elsewhere takes what was typed.
    field->setText ("-6");
    // setText commits nothing by itself. The click takes the focus to another knob, and losing it
    // is what makes the field apply "-6".
    byHand::click (presence.slider);

    EXPECT_FALSE (trim.isEditingValue());
    EXPECT_FLOAT_EQ (real ("trim"), -6.0f);
}

namespace
{
// The knob's open value field, or nothing.
juce::TextEditor* fieldOf (ziv::Knob& knob)
{
    // Asks isEditingValue first, because with no field open the last child is some other part of
    // the knob. Callers look the field up afresh once a key or click may have closed it.
    return knob.isEditingValue() ? dynamic_cast<juce::TextEditor*> (knob.getChildComponent (knob.getNumChildComponents() - 1)) : nullptr;
}

// Right-click on the dial, then "Enter value…" from its menu with the keys, through the display.
// A desktop's window manager gives the menu the keys while it is open and hands them back to the
// editor's window after: the window hears both, as it does there.
void enterValueByHand (RealInput& hand, ziv::Knob& knob)
{
    // The order matters: the menu must be open before the window is told it lost the keys, and the
    // choice must be made before it is told they are back. That puts the returning focus in the
    // same moment as the field's opening, which is where a field could lose the keys.
    hand.click (knob.slider, 3);
    auto* window = knob.getPeer();
    window->handleFocusLoss();
    // Down from the freshly opened menu highlights its first item, which is the value entry, and
    // Return chooses it.
    hand.key (juce::KeyPress::downKey);
    hand.key (juce::KeyPress::returnKey);
    window->handleFocusGain();
    // Gives the menu's choice time to open the field; callers look for it straight after.
    hand.settle (100);
}
} // namespace

// Follows the focus between fields with input from the display. It covers a field closed by
// another one opening, and then every listed way of leaving a field with valid and with unusable
// text.
TEST_F (HandsOn, AnOpenValueFieldTakesTheKeysAndOpeningAnotherClosesIt)
{
    RealInput hand;
    // Without real input the test fails instead of passing with nothing checked.
    ASSERT_TRUE (hand.available()) << "the display has no test extension for real input";
    ShownEditor shown (*processor);
    auto& c = shown.content();
    setReal (processor->parameters, "air", 30.0f);

    // AIR's field open and left; then SILK's: AIR's closes, SILK's takes what is typed.
    enterValueByHand (hand, c.airKnob);
    ASSERT_NE (fieldOf (c.airKnob), nullptr);
    hand.type ("33");
    enterValueByHand (hand, c.silkKnob);
    EXPECT_EQ (fieldOf (c.airKnob), nullptr);
    EXPECT_FLOAT_EQ (real ("air"), 33.0f);  // a valid value is taken, as a click elsewhere takes it
    ASSERT_NE (fieldOf (c.silkKnob), nullptr);
    // Being open is not enough: if the first field's closing took the focus along, the "25" typed
    // next would go elsewhere.
    EXPECT_TRUE (fieldOf (c.silkKnob)->hasKeyboardFocus (false));
    hand.type ("25");
    hand.key (juce::KeyPress::returnKey);
    EXPECT_FLOAT_EQ (real ("silk"), 25.0f);
    EXPECT_FALSE (c.silkKnob.isEditingValue());
    EXPECT_FALSE (c.airKnob.isEditingValue());

    // Each way out of a field, by hand: what it leaves open and the value it leaves.
    const struct
    {
        const char* typed;
        const char* leave;  // "escape", "return", "background"
        // True for text that cannot be read, whether it is left with Return or by a click; Escape
        // closes the field in any case.
        bool staysOpen;
        // The trim expected afterwards. -1 is the value each row starts from, so it means that
        // nothing was taken.
        float trim;
    } ways[] = {
        { "4", "escape", false, -1.0f },  { "4", "return", false, 4.0f },     { "4", "background", false, 4.0f },
        { "loud", "return", true, -1.0f }, { "loud", "background", true, -1.0f },
    };
    for (const auto& w : ways)
    {
        // Restores the start, since the rows that take "4" leave trim at 4.
        setReal (processor->parameters, "trim", -1.0f);
        enterValueByHand (hand, c.trimKnob);
        ASSERT_NE (fieldOf (c.trimKnob), nullptr) << w.typed << " " << w.leave;
        hand.type (w.typed);
        if (juce::String (w.leave) == "background")
            hand.click (c.screen);
        else
            hand.key (juce::String (w.leave) == "return" ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey);
        // Checked before the branch, because the value matters whether or not the field stayed
        // open.
        EXPECT_FLOAT_EQ (real ("trim"), w.trim) << w.typed << " " << w.leave;
        auto* field = fieldOf (c.trimKnob);
        EXPECT_EQ (field != nullptr, w.staysOpen) << w.typed << " " << w.leave;
        if (field == nullptr)
            continue;
        // Refused visibly: the text kept and marked, the outline in the warning colour, the keys in the field.
        EXPECT_EQ (field->getText(), w.typed);
        EXPECT_EQ (field->getHighlightedText(), w.typed);
        EXPECT_EQ (field->findColour (juce::TextEditor::outlineColourId), ziv::accents().warning);
        EXPECT_TRUE (field->hasKeyboardFocus (false)) << w.leave;
        // Leaves the refused field so that the next row can open its own, and shows that Escape
        // still drops the text after a refusal: trim remains at -1.
        hand.key (juce::KeyPress::escapeKey);
        EXPECT_EQ (fieldOf (c.trimKnob), nullptr);
        EXPECT_FLOAT_EQ (real ("trim"), -1.0f);
    }
}

// Reads the menu as data and calls its items' actions directly, so no menu has to be opened on
// screen.
TEST_F (HandsOn, TheKnobsMenuEntersAValueOrResets)
{
    ShownEditor shown (*processor);
    auto& air = shown.content().airKnob;
    const auto menu = air.buildContextMenu();
    std::vector<juce::PopupMenu::Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (it.getItem());
    // Outside a host there is no host menu to add.
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].text, juce::String (juce::CharPointer_UTF8 ("Enter value\xe2\x80\xa6")));
    EXPECT_EQ (items[1].text, "Reset to default");

    setReal (processor->parameters, "air", 77.0f);
    GestureCounter gestures;
    processor->addListener (&gestures);
    // Reset goes through one gesture, as a drag does, so a host can record it and undo can take it
    // back as one step.
    items[1].action();
    EXPECT_FLOAT_EQ (real ("air"), 50.0f);
    EXPECT_EQ (gestures.begins, 1);
    processor->removeListener (&gestures);
    items[0].action();
    EXPECT_TRUE (air.isEditingValue());
}

TEST_F (HandsOn, TheKnobsMenuCarriesTheHostsMenuForItsParameter)
{
    // A host's menu for one parameter, as a VST3 host offers it through the editor's host context.
    struct HostMenu : juce::HostProvidedContextMenu
    {
        explicit HostMenu (int& c) : chosen (c) {}
        juce::PopupMenu getEquivalentPopupMenu() const override
        {
            // Builds one item with an action and one with just an ID, the two ways a PopupMenu
            // item can be described.
            juce::PopupMenu menu;
            juce::PopupMenu::Item automation ("Show Automation");
            automation.itemID = 1;
            automation.action = [&count = chosen] { ++count; };  // as a host's items, it outlives the menu object
            menu.addItem (automation);
            menu.addItem (2, "Learn MIDI CC");
            return menu;
        }
        void showNativeMenu (juce::Point<int>) const override {}
        // Refers to Host::chosen, so a choice is counted in the host and stays readable when this
        // menu object is gone.
        int& chosen;
    };
    struct Host : juce::AudioProcessorEditorHostContext
    {
        std::unique_ptr<juce::HostProvidedContextMenu> getContextMenuForParameter (const juce::AudioProcessorParameter* p) const override
        {
            asked = p;
            return std::make_unique<HostMenu> (chosen);
        }
        // Written from getContextMenuForParameter, which is const in the interface, hence mutable
        // here and on the counter.
        mutable const juce::AudioProcessorParameter* asked = nullptr;
        mutable int chosen = 0;
    } host;

    ShownEditor shown (*processor);
    // Must come before the menu is built, as the knob reaches the host through its editor. `host`
    // is declared before `shown` and so outlives the editor, even when an ASSERT below returns
    // before the context is cleared.
    shown.editor.setHostContext (&host);
    const auto menu = shown.content().mixKnob.buildContextMenu();
    std::vector<juce::PopupMenu::Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (it.getItem());
    // Compares addresses: the host must be given the very parameter object it knows, not a copy or
    // another knob's.
    EXPECT_EQ (host.asked, &parameter ("mix"));
    // The knob's own two items, a separator, then the host's two.
    ASSERT_EQ (items.size(), 5u);
    EXPECT_TRUE (items[2].isSeparator);
    EXPECT_EQ (items[3].text, "Show Automation");
    EXPECT_EQ (items[4].text, "Learn MIDI CC");
    items[3].action();
    EXPECT_EQ (host.chosen, 1);
    shown.editor.setHostContext (nullptr);
}

TEST_F (HandsOn, TooltipsNameTheControlAndItsValue)
{
    ShownEditor shown (*processor);
    auto& c = shown.content();
    setReal (processor->parameters, "trim", -2.5f);
    // The name and state, then one line on what the control does.
    const std::pair<juce::String, juce::String> tips[] = {
        { c.trimKnob.slider.getTooltip(), "Trim: " + juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + "2.5 dB\nOutput level; not stored in presets" },
        { c.presenceKnob.slider.getTooltip(), "Presence: 40 %\nLifts the voice's presence: a bell at 4.2 kHz, up to +6 dB" },
        { c.silkKnob.slider.getTooltip(), "Silk: 40 %\nPulls the lift back while the top end turns harsh" },
        { c.cleanToggle.getTooltip(), "Clean Guard: On\nWithholds the lift in pauses, so hiss is not brightened" },
        { c.stereoToggle.getTooltip(), "Stereo Air: Off\nGives the sides a stronger, slightly lower air shelf" },
        { c.matchToggle.getTooltip(), "Level Match: Off\nBypass plays the input as loud as the processed sound (the host's bypass too)" },
        { c.listenToggle.getTooltip(), "Listen: Off\nPlays only what the enhancement adds" },
        { c.header.nextButton.getTooltip(), "Next preset" },
        { c.header.abSwitch.getTooltip(), "A/B: A shown (" + juce::KeyPress ('b', juce::ModifierKeys::commandModifier, 0).getTextDescriptionWithIcons()
                                              + " flips)\nTwo settings to compare; each keeps its own preset" },
        { c.header.copyButton.getTooltip(), "Copy A to B\nMakes the other setting a copy of this one" },
        { c.header.gearButton.getTooltip(), "Undo, redo and Learn\nEvery change, one step at a time; what LEARN aims at" },
    };
    for (const auto& [tip, expected] : tips)
    {
        EXPECT_EQ (tip, expected);
        // Two lines at most, and narrower than the smallest editor.
        const auto bounds = shown.editor.getLookAndFeel().getTooltipBounds (tip, {}, { 0, 0, 3000, 3000 });
        EXPECT_LT (bounds.getWidth(), 660) << tip;
        EXPECT_LT (bounds.getHeight(), 50) << tip;
    }

    // A name too long for the box ends in an ellipsis on screen; the tooltip has it whole.
    const juce::String longName ("A Very Long Preset Name For A Lead Vocal");
    ASSERT_TRUE (processor->getSession().getPresets().saveUserPreset (longName));
    c.tick();
    EXPECT_EQ (c.header.presetBox.getTooltip(), longName);
}

TEST_F (HandsOn, TheKeyboardReachesEveryControlInLayoutOrder)
{
    ShownEditor shown (*processor);
    auto& c = shown.content();
    const std::vector<juce::Component*> expected { &c.header.abSwitch, &c.header.copyButton, &c.header.presetBox, &c.header.prevButton,
                                                   &c.header.nextButton, &c.header.themeToggle, &c.header.gearButton, &c.screen.learnButton, &c.presenceKnob.slider,
                                                   &c.airKnob.slider, &c.silkKnob.slider, &c.trimKnob.slider, &c.mixKnob.slider, &c.cleanToggle,
                                                   &c.stereoToggle, &c.bypassToggle, &c.matchToggle, &c.listenToggle };

    // From the editor itself, Tab enters the controls; then the peer's Tab moves on, and wraps.
    shown.editor.grabKeyboardFocus();
    ASSERT_TRUE (shown.editor.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    for (size_t i = 0; i <= expected.size(); ++i)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        EXPECT_EQ (focused, expected[i % expected.size()]) << i;
        if (focused == nullptr)
            break;
        focused->moveKeyboardFocusToSibling (true);
    }

    // Space and Return press the focused switch.
    c.stereoToggle.grabKeyboardFocus();
    EXPECT_TRUE (c.stereoToggle.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (real ("stereo"), 1.0f);
    EXPECT_TRUE (c.stereoToggle.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (real ("stereo"), 0.0f);
    c.header.nextButton.grabKeyboardFocus();
    c.header.nextButton.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_EQ (processor->getSession().getPresets().getCurrentPresetName(), "Pop Shine");

    // A switch that a click focused leaves Space to the host, whose transport it starts.
    byHand::click (c.bypassToggle);
    // The window takes the keys back from the display a moment after the click; a busy machine
    // delivers that late.
    for (int i = 0; i < 200 && ! c.bypassToggle.hasKeyboardFocus (false); ++i)
        pump (10);
    ASSERT_TRUE (c.bypassToggle.hasKeyboardFocus (false));
    EXPECT_EQ (real ("bypass"), 1.0f);
    EXPECT_FALSE (c.bypassToggle.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (real ("bypass"), 1.0f);
}

TEST_F (HandsOn, TheFocusRingShowsForTheKeyboardOnly)
{
    for (const bool light : { false, true })
    {
        ziv::lightTheme = light;
        ShownEditor shown (*processor);
        auto& c = shown.content();
        for (juce::Component* control : std::initializer_list<juce::Component*> { &c.bypassToggle, &c.header.gearButton, &c.mixKnob })
        {
            juce::Component& target = control == &c.mixKnob ? static_cast<juce::Component&> (c.mixKnob.slider) : *control;
            byHand::click (c.screen);  // the mouse in use: no ring anywhere
            const auto plain = control->createComponentSnapshot (control->getLocalBounds());

            // Focus that comes while the mouse is in use shows no ring; the keyboard's does. The
            // window takes the keys from the display a moment after the click; a busy machine
            // delivers that late.
            target.grabKeyboardFocus();
            for (int i = 0; i < 200 && ! target.hasKeyboardFocus (false); ++i)
            {
                pump (10);
                target.grabKeyboardFocus();
            }
            EXPECT_TRUE (control->createComponentSnapshot (control->getLocalBounds()).getPixelAt (1, control->getHeight() / 2)
                         == plain.getPixelAt (1, control->getHeight() / 2));
            byHand::key (shown.window, juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
            byHand::key (shown.window, juce::KeyPress::tabKey);
            ASSERT_TRUE (target.hasKeyboardFocus (false)) << control->getTitle() << " " << light << " focus on " << (juce::Component::getCurrentlyFocusedComponent() ? juce::Component::getCurrentlyFocusedComponent()->getTitle() : "none");
            const auto ringed = control->createComponentSnapshot (control->getLocalBounds());
            int changed = 0;
            for (int y = 0; y < plain.getHeight(); ++y)
                for (int x = 0; x < plain.getWidth(); ++x)
                    changed += ringed.getPixelAt (x, y) != plain.getPixelAt (x, y) ? 1 : 0;
            EXPECT_GT (changed, 60) << control->getTitle() << " light " << light;
        }
    }
}

// Goes through JUCE's accessibility handlers, the interface a screen reader uses, first to check
// what every listed control says about itself and then to operate a few of them without mouse or
// keys.
TEST_F (HandsOn, AssistiveTechnologyReadsAndOperatesEveryControl)
{
    ShownEditor shown (*processor);
    auto& c = shown.content();

    struct Expected
    {
        juce::Component* component;
        juce::AccessibilityRole role;
        juce::String title;
    };
    const Expected controls[] = {
        { &c.presenceKnob.slider, juce::AccessibilityRole::slider, "Presence" },
        { &c.trimKnob.slider, juce::AccessibilityRole::slider, "Trim" },
        { &c.cleanToggle, juce::AccessibilityRole::toggleButton, "Clean Guard" },
        { &c.stereoToggle, juce::AccessibilityRole::toggleButton, "Stereo Air" },
        { &c.bypassToggle, juce::AccessibilityRole::toggleButton, "Bypass" },
        { &c.matchToggle, juce::AccessibilityRole::toggleButton, "Level Match" },
        { &c.listenToggle, juce::AccessibilityRole::toggleButton, "Listen" },
        { &c.header.abSwitch, juce::AccessibilityRole::button, "A/B" },
        { &c.header.copyButton, juce::AccessibilityRole::button, "Copy A to B" },
        { &c.header.prevButton, juce::AccessibilityRole::button, "Previous preset" },
        { &c.header.nextButton, juce::AccessibilityRole::button, "Next preset" },
        { &c.header.themeToggle, juce::AccessibilityRole::toggleButton, "Light theme" },
        { &c.header.gearButton, juce::AccessibilityRole::button, "Undo, redo and Learn" },
        { &c.header.presetBox, juce::AccessibilityRole::button, "Preset: Default" },
        { &c.screen.learnButton, juce::AccessibilityRole::button, "Learn" },
    };
    // One pass for all kinds of control. The last check accepts either route: buttons and switches
    // offer a press, sliders a value interface.
    for (const auto& expected : controls)
    {
        auto* handler = expected.component->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << expected.title;
        EXPECT_EQ (handler->getRole(), expected.role) << expected.title;
        EXPECT_EQ (handler->getTitle(), expected.title);
        // What the control does, as its tooltip's second line says it.
        if (expected.component != &c.header.presetBox && expected.component != &c.header.prevButton
            && expected.component != &c.header.nextButton && expected.component != &c.header.themeToggle)
            EXPECT_TRUE (handler->getHelp().isNotEmpty()) << expected.title;
        EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::press) || handler->getValueInterface() != nullptr)
            << expected.title;
    }

    // A knob: its value text, and a value set through it reaches the parameter as a gesture.
    auto* presence = c.presenceKnob.slider.getAccessibilityHandler()->getValueInterface();
    ASSERT_NE (presence, nullptr);
    EXPECT_EQ (presence->getCurrentValueAsString(), "40 %");
    // The interface works in the parameter's real units, so this is 64 percent and not a 0 to 1
    // value.
    presence->setValue (64.0);
    EXPECT_FLOAT_EQ (real ("presence"), 64.0f);
    auto* trim = c.trimKnob.slider.getAccessibilityHandler()->getValueInterface();
    // Text takes the same reading as typing does, unit included.
    trim->setValueAsString ("-4.5 dB");
    EXPECT_FLOAT_EQ (real ("trim"), -4.5f);

    // A switch: its state, and pressing it.
    auto* bypass = c.bypassToggle.getAccessibilityHandler();
    EXPECT_TRUE (bypass->getCurrentState().isCheckable());
    EXPECT_FALSE (bypass->getCurrentState().isChecked());
    EXPECT_TRUE (bypass->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (real ("bypass"), 1.0f);
    // The state is asked for again after the press; the one read before it would still say
    // unchecked.
    EXPECT_TRUE (bypass->getCurrentState().isChecked());

    // The preset box names what is loaded, changes included.
    c.header.nextButton.getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
    setReal (processor->parameters, "air", 3.0f);
    // The changed mark is worked out on a tick, and the title repeats it in words.
    c.tick();
    EXPECT_EQ (c.header.presetBox.getAccessibilityHandler()->getTitle(), "Preset: Pop Shine (changed)");
}

TEST_F (HandsOn, UndoTakesBackOneGestureAtATimeAndOutlivesTheEditor)
{
    auto shown = std::make_unique<ShownEditor> (*processor);
    auto* c = &shown->content();
    auto& history = processor->getSession().getHistory();
    const auto ctrl = juce::ModifierKeys::commandModifier;
    EXPECT_FALSE (history.canUndo());

    HandsOn::dragUp (c->presenceKnob, 60.0f);
    const float dragged = real ("presence");
    EXPECT_GT (dragged, 60.0f);
    c->bypassToggle.press();
    c->airKnob.commitTypedValue ("90");
    // Quick arrow presses on one knob are one step.
    for (int i = 0; i < 5; ++i)
        c->silkKnob.slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_FLOAT_EQ (real ("silk"), 45.0f);

    const auto gearItems = [&]
    {
        juce::StringArray texts;
        const auto menu = c->buildGearMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().text + (it.getItem().isEnabled ? "" : " (off)"));
        return texts;
    };
    EXPECT_EQ (gearItems()[0], "Undo Silk");
    EXPECT_EQ (gearItems()[1], "Redo (off)");

    EXPECT_TRUE (shown->editor.keyPressed (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_FLOAT_EQ (real ("silk"), 40.0f);
    EXPECT_TRUE (shown->editor.keyPressed (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_FLOAT_EQ (real ("air"), 50.0f);
    EXPECT_EQ (gearItems()[0], "Undo Bypass");
    EXPECT_EQ (gearItems()[1], "Redo Air");
    EXPECT_TRUE (shown->editor.keyPressed (juce::KeyPress ('Z', ctrl | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FLOAT_EQ (real ("air"), 90.0f);
    EXPECT_TRUE (shown->editor.keyPressed (juce::KeyPress ('y', ctrl, 0)));
    EXPECT_FLOAT_EQ (real ("silk"), 45.0f);

    // Closed and opened again: the history is still there.
    shown.reset();
    shown = std::make_unique<ShownEditor> (*processor);
    c = &shown->content();
    for (int i = 0; i < 3; ++i)
        shown->editor.keyPressed (juce::KeyPress ('z', ctrl, 0));
    EXPECT_EQ (real ("bypass"), 0.0f);
    EXPECT_FLOAT_EQ (real ("presence"), dragged);
    shown->editor.keyPressed (juce::KeyPress ('z', ctrl, 0));
    EXPECT_FLOAT_EQ (real ("presence"), 40.0f);
    EXPECT_FALSE (history.canUndo());
    // The gear menu's item does the same.
    const auto gear = c->buildGearMenu();
    juce::PopupMenu::MenuItemIterator it (gear);
    it.next();
    it.next();
    ASSERT_TRUE (it.getItem().isEnabled);
    it.getItem().action();
    EXPECT_FLOAT_EQ (real ("presence"), dragged);
}

TEST_F (HandsOn, APresetLoadIsOneStepAndUndoBringsBackTheName)
{
    ShownEditor shown (*processor);
    auto& c = shown.content();
    auto& history = processor->getSession().getHistory();

    c.header.nextButton.press();  // "Pop Shine"
    setReal (processor->parameters, "mix", 10.0f);  // as host automation would: no step
    ziv::handlePresetMenuResult (6, processor->getSession().getPresets(), {}, nullptr, [] {});  // "Breathy Air"
    EXPECT_EQ (history.getUndoDescription(), "Load Breathy Air");
    processor->setCurrentProgram (9);  // a host's program change
    c.tick();
    EXPECT_EQ (c.header.presetBox.getDisplayText(), "Parallel Sparkle");

    history.undo();
    c.tick();
    EXPECT_EQ (processor->getSession().getPresets().getCurrentPresetName(), "Breathy Air");
    EXPECT_EQ (c.header.presetBox.getDisplayText(), "Breathy Air");
    EXPECT_FALSE (c.header.presetBox.isModified());
    EXPECT_FLOAT_EQ (real ("air"), 85.0f);

    history.undo();
    c.tick();
    EXPECT_EQ (c.header.presetBox.getDisplayText(), "Pop Shine");
    EXPECT_FLOAT_EQ (real ("mix"), 10.0f);  // what the host had set is where the load began
    EXPECT_TRUE (c.header.presetBox.isModified());

    // A restored project starts a history of its own; the history is never part of the state.
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    EXPECT_FALSE (state.toString().contains ("Load"));
    processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FALSE (history.canUndo());
}

TEST_F (HandsOn, ThePresetBoxFollowsTheHostARestoreAndChanges)
{
    ShownEditor shown (*processor);
    auto& c = shown.content();
    auto& box = c.header.presetBox;

    processor->setCurrentProgram (3);
    pump (80);  // the editor's own ticks
    EXPECT_EQ (box.getDisplayText(), "R&B Silk");
    EXPECT_FALSE (box.isModified());

    setReal (processor->parameters, "presence", 12.0f);
    pump (80);
    EXPECT_TRUE (box.isModified());
    // Trim and bypass are not part of a preset.
    setReal (processor->parameters, "presence", 35.0f);  // R&B Silk's
    setReal (processor->parameters, "trim", 6.0f);
    pump (80);
    EXPECT_FALSE (box.isModified());

    // A project saved with a changed factory preset comes back changed; one saved as loaded, not.
    setReal (processor->parameters, "air", 1.0f);
    juce::MemoryBlock changed;
    processor->getStateInformation (changed);
    processor->setCurrentProgram (1);
    juce::MemoryBlock clean;
    processor->getStateInformation (clean);

    processor->setStateInformation (changed.getData(), (int) changed.getSize());
    pump (80);
    EXPECT_EQ (box.getDisplayText(), "R&B Silk");
    EXPECT_TRUE (box.isModified());
    processor->setStateInformation (clean.getData(), (int) clean.getSize());
    pump (80);
    EXPECT_EQ (box.getDisplayText(), "Pop Shine");
    EXPECT_FALSE (box.isModified());

    // The "*" is drawn after the name.
    const auto withoutMark = box.createComponentSnapshot (box.getLocalBounds());
    box.setModified (true);
    const auto withMark = box.createComponentSnapshot (box.getLocalBounds());
    int changedPixels = 0;
    for (int y = 0; y < withMark.getHeight(); ++y)
        for (int x = 66; x < withMark.getWidth() - 25; ++x)
            changedPixels += withMark.getPixelAt (x, y) != withoutMark.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changedPixels, 4);
}

TEST_F (HandsOn, ABListenAndLevelMatchWorkByHand)
{
    ShownEditor shown (*processor);
    auto& c = shown.content();
    processor->getSession().getPresets().applyFactoryPreset (1);  // A: Pop Shine

    // A click shows B (a copy of A the first time); a preset loaded there stays B's.
    byHand::click (c.header.abSwitch);
    EXPECT_EQ (processor->getSession().getShownSlot(), AbSlots::Slot::b);
    EXPECT_EQ (c.header.abSwitch.getShown(), 1);
    EXPECT_EQ (c.header.copyButton.getTitle(), "Copy B to A");
    processor->getSession().getPresets().applyFactoryPreset (5);
    const auto bName = processor->getSession().getPresets().getCurrentPresetName();

    // The key flips back while the editor has the keys.
    shown.editor.grabKeyboardFocus();
    byHand::key (shown.window, juce::KeyPress ('b', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ (processor->getSession().getShownSlot(), AbSlots::Slot::a);
    c.tick();
    EXPECT_EQ (c.header.presetBox.getTooltip(), "Pop Shine");
    EXPECT_EQ (c.header.abSwitch.getShown(), 0);

    // Copy A to B, then B is Pop Shine too; undo takes the flip and the copy back one at a time.
    byHand::click (c.header.copyButton);
    byHand::click (c.header.abSwitch);
    EXPECT_EQ (processor->getSession().getPresets().getCurrentPresetName(), "Pop Shine");
    EXPECT_EQ (processor->getSession().getHistory().getUndoDescription(), "A/B");
    processor->getSession().getHistory().undo();
    EXPECT_EQ (processor->getSession().getHistory().getUndoDescription(), "Copy A to B");
    processor->getSession().getHistory().undo();
    byHand::click (c.header.abSwitch);
    EXPECT_EQ (processor->getSession().getPresets().getCurrentPresetName(), bName);

    // Listen and Level Match are switches like the others; Listen marks the screen, and Bypass,
    // which wins over Listen, says so there instead.
    using Caption = OlmaOrb::Caption;
    EXPECT_EQ (c.screen.orb.getCaption(), Caption::air);
    const struct
    {
        ziv::Toggle* clicked;
        Caption shown;
    } steps[] = {
        { &c.listenToggle, Caption::listen }, { &c.matchToggle, Caption::listen }, { &c.bypassToggle, Caption::bypass },
        { &c.listenToggle, Caption::bypass }, { &c.bypassToggle, Caption::air },   { &c.listenToggle, Caption::listen },
        { &c.listenToggle, Caption::air },
    };
    for (const auto& step : steps)
    {
        byHand::click (*step.clicked);
        c.tick();
        EXPECT_EQ (c.screen.orb.getCaption(), step.shown) << step.clicked->getTitle();
    }
    EXPECT_EQ (real ("match"), 1.0f);
}

// Opens the menu with a real click at three window widths, because its place on the screen is
// settled when it is actually shown.
TEST_F (HandsOn, TheGearsMenuOpensInsideTheWindow)
{
    RealInput hand;
    ASSERT_TRUE (hand.available()) << "the display has no test extension for real input";
    for (const int width : { 660, 1100, 1760 })
    {
        ShownEditor shown (*processor, width);
        hand.click (shown.content().header.gearButton);
        // An open JUCE menu is the current modal component, which is how the test finds it without
        // a pointer of its own.
        auto* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (menu, nullptr) << width;
        const auto window = shown.editor.getScreenBounds();
        EXPECT_TRUE (window.contains (menu->getScreenBounds())) << width << ": " << menu->getScreenBounds().toString() << " in " << window.toString();
        // Closes the menu while its editor still exists; the next width creates a new one.
        hand.key (juce::KeyPress::escapeKey);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}
