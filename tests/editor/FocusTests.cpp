#include "support/ParameterSnapshot.h"
#include "support/ProcessorFixture.h"
#include "support/ShownEditor.h"

#include "ui/kit/PresetMenu.h"

// The keyboard's ways in, tried as a person tries them: through the window's real component tree,
// with clicks and keys sent where the display sends them, the framework's menus and dialogs
// answering as they do for a user.
namespace
{
struct Focus : EditorFixture
{
    static juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

    // Chooses a menu item with the keys, as the open menu takes them: `downs` times Down, Return.
    static void chooseFromMenu (juce::Component& window, int downs, int code = juce::KeyPress::downKey)
    {
        ASSERT_NE (juce::Component::getCurrentlyModalComponent(), nullptr) << "no menu open";
        for (int i = 0; i < downs; ++i)
            byHand::key (window, code);
        byHand::key (window, juce::KeyPress::returnKey);
        pump (60);
    }
};
} // namespace

TEST_F (Focus, EnterValueFromTheKnobsMenuTakesTheTyping)
{
    ShownEditor shown (*processor);
    auto& air = shown.content().airKnob;
    const std::tuple<juce::String, int, float> cases[] = {
        { "37", juce::KeyPress::returnKey, 37.0f },
        { "12", juce::KeyPress::escapeKey, 50.0f },
    };
    for (const auto& [text, closingKey, expected] : cases)
    {
        setReal (processor->parameters, "air", 50.0f);
        byHand::click (air.slider, juce::ModifierKeys::rightButtonModifier);
        chooseFromMenu (shown.window, 1);
        ASSERT_TRUE (air.isEditingValue()) << text;
        EXPECT_NE (dynamic_cast<juce::TextEditor*> (focused()), nullptr) << text;
        EXPECT_FALSE (air.slider.hasKeyboardFocus (false)) << text;

        byHand::type (shown.window, text);
        byHand::key (shown.window, closingKey);
        EXPECT_FALSE (air.isEditingValue()) << text;
        EXPECT_FLOAT_EQ (real ("air"), expected) << text;
    }

    // Up in the field moves nothing; a click on the background takes what was typed and closes it.
    setReal (processor->parameters, "air", 50.0f);
    byHand::click (air.slider, juce::ModifierKeys::rightButtonModifier);
    chooseFromMenu (shown.window, 1);
    byHand::type (shown.window, "64");
    byHand::key (shown.window, juce::KeyPress::upKey);
    EXPECT_FLOAT_EQ (real ("air"), 50.0f);
    byHand::click (shown.content().screen);
    EXPECT_FALSE (air.isEditingValue());
    EXPECT_FLOAT_EQ (real ("air"), 64.0f);
}

TEST_F (Focus, TheSaveDialogsNameFieldTakesTheTyping)
{
    ShownEditor shown (*processor);
    setReal (processor->parameters, "air", 61.0f);
    auto& box = shown.content().header.presetBox;

    // "Save preset..." is two up from the end (Rename and Delete are off for a factory preset).
    byHand::click (box);
    chooseFromMenu (shown.window, 2, juce::KeyPress::upKey);
    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (focused(), dialog->getTextEditor ("name"));

    for (int i = 0; i < 20; ++i)
        byHand::key (shown.window, juce::KeyPress::backspaceKey);
    byHand::type (shown.window, "Air Test");
    byHand::key (shown.window, juce::KeyPress::returnKey);
    EXPECT_TRUE (processor->getSession().getPresets().getUserPresetFile ("Air Test").existsAsFile());
    EXPECT_EQ (processor->getSession().getPresets().getCurrentPresetName(), "Air Test");
}

TEST_F (Focus, AWindowThatGetsTheKeysGivesThemToTheEditor)
{
    // As the standalone's window opens: the window has the keys, and passes them to the editor.
    ShownEditor shown (*processor);
    // The display's focus events come late on a busy machine: a late one would hand the keys
    // back to the editor after the Tab below. Waited for (up to 2 s), then given time to end.
    for (int i = 0; i < 100 && ! (shown.window.getPeer()->isFocused() && shown.editor.hasKeyboardFocus (true)); ++i)
        pump (20);
    pump (200);
    ASSERT_TRUE (shown.window.getPeer()->isFocused());
    EXPECT_TRUE (shown.editor.hasKeyboardFocus (true)) << (focused() != nullptr ? typeid (*focused()).name() : "none");
    byHand::key (shown.window, juce::KeyPress::tabKey);
    EXPECT_EQ (focused(), &shown.content().header.abSwitch);
}

TEST_F (Focus, AClickAnywhereGivesTheKeysToTheEditor)
{
    ShownEditor shown (*processor);
    auto& c = shown.content();
    c.airKnob.slider.grabKeyboardFocus();
    byHand::key (shown.window, juce::KeyPress::upKey);
    ASSERT_FLOAT_EQ (real ("air"), 51.0f);

    // A click on no control: the editor has the keys, no control is chosen, and no ring shows.
    for (juce::Component* background : std::initializer_list<juce::Component*> { &c, &c.screen, &c.header })
    {
        c.presenceKnob.slider.grabKeyboardFocus();
        byHand::click (*background);
        EXPECT_EQ (focused(), &shown.editor) << typeid (*background).name() << " gave it to "
                                             << (focused() != nullptr ? typeid (*focused()).name() : "none");
    }

    // Then undo reaches the editor, and the first Tab the first control.
    byHand::key (shown.window, juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    EXPECT_FLOAT_EQ (real ("air"), 50.0f);
    byHand::key (shown.window, juce::KeyPress::tabKey);
    EXPECT_EQ (focused(), &c.header.abSwitch) << (focused() != nullptr ? focused()->getTitle() : "none");
}

TEST_F (Focus, DialogsSitInsideTheEditorsWindow)
{
    for (const int width : { 660, 1100, 1760 })
    {
        ShownEditor shown (*processor, width);
        auto* dialog = ziv::showSavePresetDialog (processor->getSession().getPresets(), &shown.content().header.presetBox, [] {});
        pump (50);
        EXPECT_TRUE (shown.window.getScreenBounds().contains (dialog->getScreenBounds()))
            << width << ": " << dialog->getScreenBounds().toString() << " in " << shown.window.getScreenBounds().toString();
        EXPECT_EQ (focused(), dialog->getTextEditor ("name")) << width;
        byHand::key (shown.window, juce::KeyPress::escapeKey);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << width;
    }
}
