/*
 * Opens the plug-in's editor on a processor and checks its layout, its controls, its theme and its
 * menus. Most tests take the processor from the shared fixture, act on a control or parameter
 * directly, then read the result from the other side. Nothing here runs a timer loop: a test calls
 * timerCallback itself where a control follows on the tick, and pumps messages where a menu has to
 * open or close. Picture checks render the editor into an image and compare pixels or the fonts
 * used.
 */
#include "support/MessagePump.h"
#include "processor/OlmaProcessor.h"
#include "support/ParameterSnapshot.h"
#include "support/Render.h"
#include "support/ProcessorFixture.h"
#include "support/ShownEditor.h"
#include "support/ThemeGuard.h"

#include "ui/editor/OlmaEditor.h"
#include "ui/editor/OlmaPlugin.h"
#include "ui/kit/KeptPicture.h"
#include "ui/design/Palette.h"

namespace
{
struct Editor : ProcessorFixture
{
    // Dismissing a menu only asks it to close, so messages are pumped to let it go and its answer
    // arrive while the processor still exists. The base class tears down last for that reason.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runMessages (30);
        ProcessorFixture::TearDown();
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
    // whole of each test, including those that flip the theme.
    ThemeGuard guard;
};
} // namespace

TEST_F (Editor, OpensAtTheDesignLayout)
{
    // Goes through createEditor as a host does, instead of constructing the editor directly as the
    // other tests do.
    OlmaPlugin plugin;
    ASSERT_TRUE (plugin.hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> created (plugin.createEditor());
    auto* editor = dynamic_cast<OlmaEditor*> (created.get());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 700);
    auto& c = *editor->getContent();
    EXPECT_EQ (c.header.getBounds(), juce::Rectangle<int> (0, 0, 1100, 92));
    EXPECT_EQ (c.screen.getBounds(), juce::Rectangle<int> (32, 120, 1036, 316));
    EXPECT_EQ (c.presenceKnob.getBounds(), juce::Rectangle<int> (79, 484, 110, 150));
    EXPECT_EQ (c.trimKnob.getBounds(), juce::Rectangle<int> (699, 502, 80, 120));
    EXPECT_EQ (c.cleanToggle.getBounds(), juce::Rectangle<int> (930, 487, 140, 22));
    EXPECT_EQ (c.bypassToggle.getBounds(), juce::Rectangle<int> (930, 543, 140, 22));
    EXPECT_EQ (c.listenToggle.getBounds(), juce::Rectangle<int> (930, 599, 140, 22));
    EXPECT_EQ (ziv::accents().primary.getARGB(), 0xFF59D8FFu);
    EXPECT_EQ (ziv::accents().secondary.getARGB(), 0xFFB48CFFu);
    EXPECT_EQ (editor->getLookAndFeel().findColour (juce::CaretComponent::caretColourId).getARGB(), 0xFF59D8FFu);
    EXPECT_EQ (c.header.presetBox.getDisplayText(), "Default");
}

TEST_F (Editor, ControlsAndParametersMoveEachOther)
{
    OlmaEditor editor (*processor);
    auto& c = *editor.getContent();
    // The synchronous notification runs the slider's listeners before setValue returns, so the
    // parameter can be read on the next line without pumping messages.
    c.silkKnob.slider.setValue (87.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "silk"), 87.0f);
    setReal (processor->parameters, "mix", 25.0f);
    setReal (processor->parameters, "trim", -3.0f);
    editor.timerCallback();  // the knobs follow the host on the editor's tick
    EXPECT_EQ (c.mixKnob.slider.getValue(), 25.0);
    EXPECT_EQ (c.trimKnob.slider.getValue(), -3.0);

    c.bypassToggle.mouseUp (render::mouseAt (c.bypassToggle, { 10, 10 }));
    EXPECT_EQ (getReal (processor->parameters, "bypass"), 1.0f);
    // No tick comes between this and the check, so the switch has to follow its parameter at once,
    // unlike the knobs above.
    setReal (processor->parameters, "stereo", 1.0f);
    EXPECT_TRUE (c.stereoToggle.isOn());
}

TEST_F (Editor, PreviousAndNextWrapAndUpdateTheBox)
{
    OlmaEditor editor (*processor);
    auto& header = editor.getContent()->header;
    // Stepping back from Default, the first preset, wraps to the last. Of the two steps forward,
    // the first wraps back to Default and the second reaches Pop Shine.
    header.prevButton.onClick();
    EXPECT_EQ (processor->getSession().getPresets().getCurrentPresetName(), "Parallel Sparkle");
    EXPECT_EQ (header.presetBox.getDisplayText(), "Parallel Sparkle");
    header.nextButton.onClick();
    header.nextButton.onClick();
    EXPECT_EQ (header.presetBox.getDisplayText(), "Pop Shine");

    // A host's program change shows only after the next preset action here.
    processor->setCurrentProgram (4);
    EXPECT_EQ (header.presetBox.getDisplayText(), "Pop Shine");
}

TEST_F (Editor, ThemeFlipRecoloursEverything)
{
    // Starts from dark, so that the one click below must end in light.
    ziv::lightTheme = false;
    OlmaEditor editor (*processor);
    const auto dark = render::component (editor);
    editor.getContent()->header.themeToggle.mouseUp (render::mouseAt (editor.getContent()->header.themeToggle, { 5, 5 }));
    EXPECT_TRUE (ziv::lightTheme.load());
    EXPECT_EQ (kitFolder().getChildFile ("theme.txt").loadFileAsString(), "light");
    EXPECT_EQ (editor.getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xFFFFFFFFu);
    const auto light = render::component (editor);
    // Every control changed: sample the backdrop, a knob, a switch, the screen and the footer.
    for (auto point : { juce::Point<int> (5, 200), juce::Point<int> (134, 540), juce::Point<int> (950, 597),
                        juce::Point<int> (60, 140), juce::Point<int> (550, 690) })
        EXPECT_GT (render::distance (dark.getPixelAt (point.x, point.y), light.getPixelAt (point.x, point.y)), 100) << point.toString();
}

TEST_F (Editor, TickAnimatesOnlyTheScreen)
{
    // Declared before the editor, which goes on reading it after construction, so it is destroyed
    // after the editor.
    EngineReadout r;
    OlmaEditor editor (*processor, r);
    r.airGainDb.store (8.0f);
    editor.timerCallback();
    // One tick brings the display to 4 of the 8 dB: it eases towards the engine's value and does
    // not jump.
    EXPECT_EQ (editor.getContent()->screen.orb.getDisplayedAirDb(), 4.0f);
}

TEST_F (Editor, TheKitsGripResizesTheWindowClearOfTheFooter)
{
    for (const int width : { 660, 1100, 1760 })
    {
        ShownEditor shown (*processor, width);
        // Only the kit's grip: the framework's grey corner is gone.
        int corners = 0;
        // The kit's grip is itself a resizable corner, so exactly one is expected; a second would
        // be the framework's.
        for (auto* child : shown.editor.getChildren())
            corners += dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr ? 1 : 0;
        EXPECT_EQ (corners, 1) << width;
        auto* grip = shown.editor.getResizeHandle();
        ASSERT_NE (grip, nullptr);
        EXPECT_EQ (grip->getRight(), shown.editor.getWidth()) << width;
        EXPECT_EQ (grip->getBottom(), shown.editor.getHeight()) << width;

        // Clear of the footer's lettering: nothing but the background under it, left of it a gap.
        auto& content = *shown.editor.getContent();
        // Widens the grip's area by 6 design pixels a side, scaled to the window: 4 at 660 wide,
        // 10 at 1760.
        const auto under = content.getLocalArea (&shown.editor, grip->getBounds().expanded (juce::roundToInt (6.0f * (float) width / 1100.0f), 0));
        // Moving the left edge by 6 and adding 6 to the width keeps the right edge in place. The
        // snapshot is of the content alone, so the grip, a child of the editor, is not in it and
        // cannot count as lettering.
        const auto picture = content.createComponentSnapshot (under.withX (under.getX() - 6).withWidth (under.getWidth() + 6), true, 1.0f);
        const auto background = picture.getPixelAt (picture.getWidth() - 1, picture.getHeight() - 1);
        int lettering = 0;
        // Counts pixels whose brightness is more than 0.15 from the bottom right corner's, which
        // leaves room for slight shading in the background.
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                lettering += std::abs (picture.getPixelAt (x, y).getBrightness() - background.getBrightness()) > 0.15f ? 1 : 0;
        EXPECT_EQ (lettering, 0) << width;

        // A drag resizes, in the design's proportions.
        if (width == 1100)
        {
            // The drag is purely sideways, yet the height must follow: 1100 + 110 = 1210, and 1210
            // * 700 / 1100 = 770.
            byHand::drag (*grip, { 110.0f, 0.0f });
            EXPECT_NEAR (shown.editor.getWidth(), 1210, 2);
            EXPECT_NEAR (shown.editor.getHeight(), 770, 2);
        }
    }
}

TEST_F (Editor, NoTextIsDrawnBelowNineDevicePixels)
{
    // Every font the editor draws with, at the device's scale, as the renderer is handed it.
    struct FontRecorder : juce::LowLevelGraphicsSoftwareRenderer
    {
        using LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;
        void setFont (const juce::Font& font) override
        {
            // Turns the font's height into device pixels: a 15 high font drawn at scale 0.6 counts
            // as 9.
            smallest = juce::jmin (smallest, font.getHeight() * getPhysicalPixelScaleFactor());
            LowLevelGraphicsSoftwareRenderer::setFont (font);
        }
        float smallest = 1.0e9f;
    };

    ziv::KeptPicture::setKeeping (false);  // every text drawn here, none copied from a picture
    for (const int width : { 660, 880, 1100, 1760 })
    {
        ShownEditor shown (*processor, width);
        shown.editor.getContent()->presenceKnob.showValueEditor();  // the value field too
        juce::Image picture (juce::Image::ARGB, shown.editor.getWidth(), shown.editor.getHeight(), true);
        FontRecorder recorder (picture);
        juce::Graphics g (recorder);
        shown.editor.paintEntireComponent (g, true);
        EXPECT_GE (recorder.smallest, 9.0f - 1.0e-3f) << width;
    }
    // The setting is shared beyond this test, so it is put back. The check in the loop is an
    // EXPECT, which carries on after a failure, so this line is still reached.
    ziv::KeptPicture::setKeeping (true);
}

TEST_F (Editor, GearMenuOffersTheWebSite)
{
    ShownEditor shown (*processor);
    // Only a real address: never the placeholder the build starts with.
    const std::pair<const char*, bool> addresses[] = { { "https://example.com/ziv-olma", false }, { "https://www.example.org", false },
                                                       { "", false }, { "http://plugins.test/x", false },
                                                       { "https://dorim.audio/ziv-olma", true } };
    for (const auto& [address, offered] : addresses)
    {
        juce::StringArray texts;
        // Builds the menu without showing it, so each address can be tried and the item texts read
        // directly.
        const auto menu = shown.editor.getContent()->buildGearMenu (address);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().text);
        EXPECT_EQ (texts.contains ("Visit DORIM"), offered) << address;
        EXPECT_FALSE (texts.joinIntoString ("|").containsIgnoreCase ("example")) << address;
    }

    shown.editor.getContent()->header.gearButton.onClick();
    runMessages (100);
    // Returns true only if a menu was open, which proves that the click showed one.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    runMessages (30);
}

TEST_F (Editor, ClosingWithThePresetMenuOpenIsSafe)
{
    {
        ShownEditor shown (*processor);
        shown.editor.getContent()->header.presetBox.onClick();
        // Gives the menu time to open before the scope ends and destroys the editor under it.
        runMessages (50);
    }
    // The menu went with its editor, and its answer (a dismissal) reached no one.
    runMessages (200);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_EQ (processor->getSession().getPresets().getCurrentPresetName(), "Default");
}
