/*
 * Checks the header strip of the editor and its preset controls: what the menu lists, what each
 * answer does, the dialogs for saving, renaming and deleting, and how the header is laid out and
 * painted. The preset tests work on the presets of a real processor's session and on files written
 * straight into the presets folder, with a header shown in a desktop window where one is needed.
 * Menus, dialogs and repaints depend on the message loop, so a test pumps messages between an
 * action and its check. The earlier dialog tests call the dialog's key handler directly; the later
 * ones send keys and clicks through its window, so focus counts there.
 */
#include "support/MessagePump.h"
#include "processor/OlmaProcessor.h"
#include "support/Render.h"
#include "support/DiskFull.h"
#include "support/PeerClick.h"
#include "support/ProcessorFixture.h"
#include "support/ThemeGuard.h"

#include "ui/kit/FocusRing.h"
#include "ui/kit/Header.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/design/Palette.h"
#include "ui/kit/PresetMenu.h"
#include "ui/design/SharedGfx.h"
#include "ui/kit/ThemeColours.h"

namespace
{
// A copy of the menu item fields that the tests compare.
struct MenuItem
{
    int id;
    juce::String text;
    bool ticked, header, separator, enabled;
};

// Flattens the top level of a menu in display order. Section headings and separators are entries
// too and take up an index, which the fixed indices in the tests rely on.
std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Copied rather than referenced, because callers pass a temporary menu that is gone when
        // the call's statement ends.
        items.push_back ({ item.itemID, item.text, item.isTicked, item.isSectionHeader, item.isSeparator, item.isEnabled });
    }
    return items;
}

// Lets the message loop run for `ms` milliseconds, so that windows appear, repaints happen and
// dialog results are delivered.
void pump (int ms = 100)
{
    runMessages (ms);
}

// Counts the repaints that really reach the box, and still draws it through the base class.
struct CountingPresetBox : ziv::PresetBox
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        PresetBox::paint (g);
    }
    int paints = 0;
};

// A header in a real window on the (virtual) display, as the editor shows it.
struct Shown
{
    Shown() : window ("test", juce::Colours::black, 0)
    {
        header.setSize (1100, 92);
        header.setLookAndFeel (&lookAndFeel);
        // `true` makes the window take its size from the header, so the header is sized first.
        window.setContentNonOwned (&header, true);
        window.setVisible (true);
        pump (50);
    }
    // The window drops the header it does not own, and the header drops its look-and-feel, before
    // any of the three is destroyed.
    ~Shown()
    {
        window.clearContentComponent();
        header.setLookAndFeel (nullptr);
    }

    // Declared first and so destroyed last, after the header and window that draw with it.
    ziv::LookAndFeel lookAndFeel;
    ziv::Header header { "ZIV-OLMA", "VOCAL AIR ENHANCER" };
    juce::DocumentWindow window;
};

struct PresetControls : ProcessorFixture
{
    void TearDown() override
    {
        // A menu left open would outlive the processor whose presets it offers, so menus are
        // dismissed, and that is given time to take effect, before the base class tears down.
        juce::PopupMenu::dismissAllActiveMenus();
        pump (50);
        ProcessorFixture::TearDown();
    }

    SessionPresets& manager() { return processor->getSession().getPresets(); }

    // Writes a small preset file directly, without the manager, like a file the user copies in by
    // hand. The file's name is the preset's name, and an existing file of that name is
    // overwritten.
    void addUserPreset (const juce::String& name)
    {
        presetsFolder().createDirectory();
        presetsFolder().getChildFile (name + ".zivp").replaceWithText ("<ZIVPRESET product=\"ZIV-OLMA\"><P id=\"air\" v=\"9\"/></ZIVPRESET>");
    }

    ThemeGuard guard;
};
} // namespace

TEST_F (PresetControls, MenuListsFactoryThenUserPresets)
{
    auto items = itemsOf (ziv::buildPresetMenu (manager(), manager().getUserPresetFiles()));
    // One heading, ten factory presets, a separator and four commands make 16. A factory preset's
    // id is its index plus 1, which keeps 0 free for a menu closed without a choice.
    ASSERT_EQ (items.size(), 16u);
    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[0].text, "FACTORY");
    EXPECT_EQ (items[1].id, 1);
    EXPECT_EQ (items[1].text, "Default");
    EXPECT_TRUE (items[1].ticked);
    EXPECT_EQ (items[10].id, 10);
    EXPECT_EQ (items[10].text, "Parallel Sparkle");
    EXPECT_TRUE (items[11].separator);
    EXPECT_EQ (items[12].id, 5000);
    EXPECT_EQ (items[12].text, "Save preset...");
    // Rename and delete are for the user's own presets only.
    EXPECT_EQ (items[13].id, 5002);
    EXPECT_EQ (items[13].text, "Rename preset...");
    EXPECT_FALSE (items[13].enabled);
    EXPECT_EQ (items[14].id, 5003);
    EXPECT_EQ (items[14].text, "Delete preset...");
    EXPECT_FALSE (items[14].enabled);
    EXPECT_EQ (items[15].id, 5001);
    EXPECT_EQ (items[15].text, "Open presets folder");

    // Added out of order on purpose: the menu sorts without regard to case. By character code,
    // "Wide Air" would come before "b".
    addUserPreset ("b");
    addUserPreset ("A");
    addUserPreset ("Wide Air");
    manager().applyFactoryPreset (7);
    items = itemsOf (ziv::buildPresetMenu (manager(), manager().getUserPresetFiles()));
    // The 16 from before plus the "MY PRESETS" heading and three files. The commands move down by
    // four, so rename and delete are now at 17 and 18. User ids count from 1000 in the order of
    // the file list.
    ASSERT_EQ (items.size(), 20u);
    EXPECT_EQ (items[11].text, "MY PRESETS");
    EXPECT_TRUE (items[11].header);
    EXPECT_EQ (items[12].id, 1000);
    EXPECT_EQ (items[12].text, "A");
    EXPECT_EQ (items[13].id, 1001);
    EXPECT_EQ (items[13].text, "b");
    EXPECT_EQ (items[14].text, "Wide Air");
    int ticked = 0;
    for (const auto& item : items)
        ticked += item.ticked ? 1 : 0;
    // A file copied in by hand with a factory preset's name is a preset of the user's like any other:
    // the one loaded is the one ticked, and only the user's own can be renamed or deleted.
    EXPECT_EQ (ticked, 1);
    // Two entries share the name "Wide Air": item 8 is factory index 7 after the heading, item 14
    // is the user's file.
    EXPECT_TRUE (items[8].ticked && ! items[14].ticked);
    EXPECT_FALSE (items[17].enabled || items[18].enabled);
    ASSERT_TRUE (manager().loadUserPreset (presetsFolder().getChildFile ("Wide Air.zivp")));
    items = itemsOf (ziv::buildPresetMenu (manager(), manager().getUserPresetFiles()));
    EXPECT_TRUE (! items[8].ticked && items[14].ticked);
    EXPECT_TRUE (items[17].enabled && items[18].enabled);
    // Previous goes back in the user presets' order, not the factory's.
    manager().stepPreset (-1);
    // The user's list is A, b, Wide Air, so one step back from the last gives "b".
    EXPECT_EQ (manager().getCurrentPresetName(), "b");
    EXPECT_TRUE (manager().isCurrentPresetUserFile());

    ASSERT_TRUE (manager().loadUserPreset (presetsFolder().getChildFile ("b.zivp")));
    items = itemsOf (ziv::buildPresetMenu (manager(), manager().getUserPresetFiles()));
    EXPECT_EQ (items[17].text, "Rename preset...");
    EXPECT_TRUE (items[17].enabled && items[18].enabled);
}

TEST_F (PresetControls, MenuAnswersApplyLoadOrDoNothing)
{
    addUserPreset ("Mine");
    // User ids are positions in this list, so the answer must be handled with the same list the
    // menu was built from: 1000 means files[0].
    const auto files = manager().getUserPresetFiles();
    int refreshes = 0;
    const auto refresh = [&] { ++refreshes; };

    // Id 8 is factory index 7. No parent component is needed, as none of the answers in this test
    // opens a dialog.
    ziv::handlePresetMenuResult (8, manager(), files, nullptr, refresh);
    EXPECT_EQ (manager().getCurrentPresetName(), "Wide Air");
    EXPECT_EQ (refreshes, 1);

    ziv::handlePresetMenuResult (1000, manager(), files, nullptr, refresh);
    EXPECT_EQ (manager().getCurrentPresetName(), "Mine");
    EXPECT_EQ (refreshes, 2);

    ziv::handlePresetMenuResult (1001, manager(), files, nullptr, refresh);  // no such file: fails, still refreshes
    EXPECT_EQ (manager().getCurrentPresetName(), "Mine");
    EXPECT_EQ (refreshes, 3);

    for (int nothing : { 0, -1, 5004, 99999 })
        ziv::handlePresetMenuResult (nothing, manager(), files, nullptr, refresh);
    ziv::handlePresetMenuResult (999, manager(), files, nullptr, refresh);  // factory range, unknown index
    EXPECT_EQ (manager().getCurrentPresetName(), "Mine");
    // The four answers that mean nothing leave the count at 3. Only 999, which falls in the
    // factory range, adds one, and it changes no preset.
    EXPECT_EQ (refreshes, 4);
}

TEST_F (PresetControls, SaveDialogOffersANameAndSavesOnReturn)
{
    Shown shown;
    int refreshes = 0;
    // The test neither deletes the dialog nor uses the pointer after the key that closes it; the
    // next dialog gets a new one.
    auto* dialog = ziv::showSavePresetDialog (manager(), &shown.header.presetBox, [&] { ++refreshes; });
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "My preset");
    // The cast calls keyPressed through Component, where it is public.
    EXPECT_TRUE (static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    pump();
    EXPECT_FALSE (presetsFolder().getChildFile ("My preset.zivp").exists());
    EXPECT_EQ (refreshes, 0);

    manager().applyFactoryPreset (1);
    dialog = ziv::showSavePresetDialog (manager(), &shown.header.presetBox, [&] { ++refreshes; });
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "My Pop Shine");  // not the factory preset's own name
    // The blanks around the name must not reach the file name or the preset's name.
    dialog->getTextEditor ("name")->setText ("  Lead Vox ");
    EXPECT_TRUE (static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    pump();
    EXPECT_TRUE (presetsFolder().getChildFile ("Lead Vox.zivp").existsAsFile());
    EXPECT_EQ (manager().getCurrentPresetName(), "Lead Vox");
    EXPECT_EQ (refreshes, 1);
    // No dialog may stay modal, as it would block input to the rest of the interface.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (PresetControls, SaveDialogWithAnEmptyNameSavesNothing)
{
    Shown shown;
    int refreshes = 0;
    auto* dialog = ziv::showSavePresetDialog (manager(), &shown.header.presetBox, [&] { ++refreshes; });
    // Once the blanks and the characters unfit for a name are gone, nothing is left to save under.
    dialog->getTextEditor ("name")->setText (" ?? ");
    static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_EQ (refreshes, 0);
    EXPECT_TRUE (manager().getUserPresetFiles().isEmpty());
}

TEST_F (PresetControls, EveryFactoryNameShowsWholeInTheBox)
{
    Shown shown;
    // At every size: the editor's scale at 660, 1100 and 1760 wide, where at 660 the text grows to stay readable.
    for (const float scale : { 0.6f, 1.0f, 1.6f })
        for (int i = 0; i < manager().getNumFactoryPresets(); ++i)
            EXPECT_TRUE (shown.header.presetBox.showsWhole (manager().getFactoryPresetName (i), scale)) << manager().getFactoryPresetName (i) << " " << scale;
    // A long name of the user's own still ends in an ellipsis.
    EXPECT_FALSE (shown.header.presetBox.showsWhole ("A Very Long Preset Name For A Lead Vocal"));
}

TEST_F (PresetControls, TheMenuOpensInARealWindow)
{
    Shown shown;
    ziv::showPresetMenu (manager(), &shown.header.presetBox, [] {});
    pump();
    // Returns true only if a menu was open, which is what proves that it opened.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (PresetControls, TheMenuKeepsItsDesignSizeInASmallOrLargeWindow)
{
    // The header scaled as the editor scales it at 660 and at 1760 pixels wide.
    for (float scale : { 0.6f, 1.6f })
    {
        Shown shown;
        // The design is 1100 wide: 0.6 gives 660 pixels and 1.6 gives 1760.
        shown.header.setTransform (juce::AffineTransform::scale (scale));
        ziv::showPresetMenu (manager(), &shown.header.presetBox, [] {});
        pump();
        // The menu's window is not handed out, so it is looked for among the desktop's components:
        // the one showing that is not the test's own window.
        juce::Component* menu = nullptr;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != &shown.window && c->isShowing())
                menu = c;
        ASSERT_NE (menu, nullptr) << scale;
        // The menu's scale is the desktop's own: the transform on the header must not carry over
        // to the menu.
        EXPECT_FLOAT_EQ (menu->getDesktopScaleFactor(), juce::Desktop::getInstance().getGlobalScaleFactor()) << scale;
        // However small the menu's text, the menu is at least as wide as the box it drops from.
        EXPECT_GE (menu->getScreenBounds().getWidth(), shown.header.presetBox.getScreenBounds().getWidth()) << scale;
        // Closed before this pass's header goes, so that the next pass cannot find an old menu.
        juce::PopupMenu::dismissAllActiveMenus();
        pump (50);
    }
}

TEST_F (PresetControls, TheSaveDialogKeepsItsDesignSizeToo)
{
    for (float scale : { 0.6f, 1.6f })
    {
        Shown shown;
        shown.header.setTransform (juce::AffineTransform::scale (scale));
        auto* dialog = ziv::showSavePresetDialog (manager(), &shown.header.presetBox, [] {});
        pump (50);
        // Cast for access only; the call is virtual and still reaches the dialog's own version.
        EXPECT_FLOAT_EQ (static_cast<juce::Component*> (dialog)->getDesktopScaleFactor(), juce::Desktop::getInstance().getGlobalScaleFactor()) << scale;
        static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        pump (50);
    }
}

TEST_F (PresetControls, ClosingTheEditorWithTheMenuOpenIsSafe)
{
    // Declared outside the inner scope, so a callback that comes late, after the header is gone,
    // still has a valid counter to raise and the test can see it.
    int refreshes = 0;
    {
        Shown shown;
        ziv::showPresetMenu (manager(), &shown.header.presetBox, [&] { ++refreshes; });
        pump (50);
    }
    // Long enough for a pending menu callback to run, if there were one, now that its header no
    // longer exists.
    pump (200);
    juce::PopupMenu::dismissAllActiveMenus();
    pump (50);
    EXPECT_EQ (refreshes, 0);
}

TEST_F (PresetControls, ClosingTheEditorWithTheDialogOpenDismissesIt)
{
    int refreshes = 0;
    {
        Shown shown;
        auto* dialog = ziv::showSavePresetDialog (manager(), &shown.header.presetBox, [&] { ++refreshes; });
        // A valid name is typed, so if closing counted as saving, a file would appear.
        dialog->getTextEditor ("name")->setText ("Orphan");
        pump (50);
    }
    pump (200);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (refreshes, 0);
    EXPECT_FALSE (presetsFolder().getChildFile ("Orphan.zivp").exists());
}

TEST_F (PresetControls, PresetBoxRepaintsOnlyForNewText)
{
    juce::DocumentWindow window ("box", juce::Colours::black, 0);
    CountingPresetBox box;
    box.setName ("Default");
    box.setSize (150, 34);
    window.setContentNonOwned (&box, true);
    window.setVisible (true);
    // Until the window has the keys, and its own news of them (the box takes the focus, and repaints).
    for (int i = 0; i < 50 && (window.getPeer() == nullptr || ! window.getPeer()->isFocused()); ++i)
        pump (10);
    // Gaining the focus repaints the box, so that has to be over before the count is taken;
    // otherwise it would look like a repaint caused by setName.
    pump (100);
    const int before = box.paints;
    // The same text again must cost no repaint.
    box.setName ("Default");
    pump();
    EXPECT_EQ (box.paints, before);
    EXPECT_EQ (box.getName(), "");  // the component's own name is untouched
    box.setName ("Pop Shine");
    pump();
    EXPECT_GT (box.paints, before);
    EXPECT_EQ (box.getDisplayText(), "Pop Shine");
    int clicks = 0;
    box.onClick = [&] { ++clicks; };
    // The point lies far outside the 150 x 34 box, and no press came before it.
    box.mouseUp (render::mouseAt (box, { 500.0f, 500.0f }));  // any release counts
    EXPECT_EQ (clicks, 1);
    // The box is declared after the window and so destroyed before it; the window must let go of
    // it first.
    window.clearContentComponent();
}

TEST (Header, LaysOutItsControlsFromTheRight)
{
    ziv::Header header ("ZIV-OLMA", "VOCAL AIR ENHANCER");
    header.setSize (1100, 92);
    // Each control ends 8 pixels before the next: 708 + 174 + 8 = 890, 890 + 34 + 8 = 932, 932 +
    // 34 + 8 = 974, 974 + 62 + 8 = 1044. The last one ends at 1078, which leaves a margin of 22. A
    // new width for one control moves those to its left.
    EXPECT_EQ (header.presetBox.getBounds(), juce::Rectangle<int> (708, 28, 174, 34));
    EXPECT_EQ (header.prevButton.getBounds(), juce::Rectangle<int> (890, 28, 34, 34));
    EXPECT_EQ (header.nextButton.getBounds(), juce::Rectangle<int> (932, 28, 34, 34));
    EXPECT_EQ (header.themeToggle.getBounds(), juce::Rectangle<int> (974, 28, 62, 34));
    EXPECT_EQ (header.gearButton.getBounds(), juce::Rectangle<int> (1044, 28, 34, 34));
    // Children are drawn in index order, so the last one lies above the others.
    EXPECT_EQ (header.getIndexOfChildComponent (&header.gearButton), header.getNumChildComponents() - 1);  // on top
    // A/B and its copy button beside the logo, on the same row.
    EXPECT_EQ (header.abSwitch.getBounds(), juce::Rectangle<int> (138, 28, 66, 34));
    EXPECT_EQ (header.copyButton.getBounds(), juce::Rectangle<int> (212, 28, 34, 34));
}

TEST (Header, RendersBothThemesForReview)
{
    ThemeGuard guard;
    ziv::LookAndFeel lookAndFeel;
    ziv::Header header ("ZIV-OLMA", "VOCAL AIR ENHANCER");
    header.setLookAndFeel (&lookAndFeel);
    header.setSize (1100, 92);
    header.presetBox.setName ("Default");
    for (bool light : { false, true })
    {
        // Set before painting, because the palette and the header's drawing follow this global.
        ziv::lightTheme = light;
        const auto image = render::paint (1100, 92, [&] (juce::Graphics& g)
        {
            // The header is painted alone here, so the background it normally stands on is filled
            // in first.
            g.fillAll (ziv::palette().background);
            header.paintEntireComponent (g, false);
        });
        render::saveForReview (image, light ? "header-light" : "header-dark");
        // A crop around the logo that must not come out empty in either theme.
        EXPECT_FALSE (render::ink (image.getClippedImage ({ 26, 27, 90, 36 }), 100).isEmpty());  // the logo
    }
    header.setLookAndFeel (nullptr);
    // Fatal, because pixels are read from the image below.
    ASSERT_TRUE (ziv::SharedGfx::getInstance()->headerImage.isValid());
    EXPECT_EQ (ziv::SharedGfx::getInstance()->headerImage.getWidth(), 500);
    EXPECT_EQ (ziv::SharedGfx::getInstance()->headerImage.getHeight(), 200);
    // The light copy is darker, with the same alpha.
    const auto& img = ziv::SharedGfx::getInstance()->headerImage;
    // The tinted copy has 0.55 of the brightness: a pixel at 0.80 becomes 0.44, give or take 0.02.
    const auto& dim = ziv::SharedGfx::getInstance()->headerImageTinted;
    const auto c = img.getPixelAt (260, 100), d = dim.getPixelAt (260, 100);
    EXPECT_EQ (c.getAlpha(), d.getAlpha());
    EXPECT_NEAR (d.getBrightness(), 0.55f * c.getBrightness(), 0.02f);
}

TEST (Header, LetteringIsCentredWithOrWithoutAProductWord)
{
    ThemeGuard guard;
    ziv::lightTheme = false;  // a backdrop faint enough to tell the lettering by its alpha
    for (const char* title : { "ZIV-OLMA", "ZIVOLMA" })
    {
        // The title with a hyphen carries a product word and gives wide lettering; the one without
        // gives a single short word. Both must sit in the middle.
        ziv::Header header (title, "");
        header.setSize (1100, 92);
        // Only the lettering: the logo, cone and controls lie outside this band.
        const auto image = render::paint (1100, 92, [&] (juce::Graphics& g) { header.paint (g); });
        const auto band = image.getClippedImage ({ 300, 8, 500, 50 });
        // The threshold keeps the faint backdrop out, so the rectangle encloses the letters alone.
        const auto ink = render::ink (band, 160);
        ASSERT_FALSE (ink.isEmpty()) << title;
        // The ink is measured inside the band, which starts at x = 300, so that is added back
        // before comparing with 550, the middle of 1100.
        EXPECT_NEAR (300 + ink.getCentreX(), 550, 4) << title;
        if (juce::String (title).contains ("-"))
            EXPECT_GT (ink.getWidth(), 150) << title;
        else
            EXPECT_LT (ink.getWidth(), 110) << title;
    }
}

namespace
{
// The dialog on top, its message, and answering it with a key.
juce::AlertWindow* topDialog()
{
    // Null when nothing is modal, or when the modal component is not an alert window. It is asked
    // anew after each key, since an answer can close one dialog and open another.
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

// A key as the display delivers it: to the dialog's window, which hands it to the component with
// the focus there (the name field, a button), once the window has the keys.
void answer (const juce::KeyPress& key)
{
    // With no dialog open, or one without a window, no key is sent and only the messages run.
    if (auto* dialog = topDialog())
        if (auto* peer = dialog->getPeer())
        {
            // Waits about 3 s at most for the focus, then sends the key anyway, so a missing focus
            // shows up as a failed check and not as a hang.
            for (int i = 0; i < 300 && ! peer->isFocused(); ++i)
                pump (10);
            // The key may close the dialog, so neither pointer is used after this.
            peer->handleKeyPress (key);
        }
    pump (30);
}

// For a key code without modifiers.
void answer (int key)
{
    answer (juce::KeyPress (key));
}

// A click with the left button on `target`, sent through its window as the display sends it.
void clickOn (juce::Component& target)
{
    sendClickToPeer (target);
    pump (30);
}
} // namespace

TEST_F (PresetControls, SavingOverAPresetAsksFirst)
{
    Shown shown;
    addUserPreset ("Mine");
    const auto file = presetsFolder().getChildFile ("Mine.zivp");
    // The hand-written text differs from what the manager saves, so a changed text proves that the
    // file was replaced.
    const auto before = file.loadFileAsString();
    int refreshes = 0;

    // Declining comes first, while the file still holds its first contents.
    for (const bool replace : { false, true })
    {
        ziv::showSavePresetDialog (manager(), &shown.header.presetBox, [&] { ++refreshes; })->getTextEditor ("name")->setText ("Mine");
        // The first Return confirms the name and leads to the question; the key sent further down
        // answers that question.
        answer (juce::KeyPress::returnKey);
        ASSERT_NE (topDialog(), nullptr);
        EXPECT_EQ (topDialog()->getName(), "Replace preset");
        EXPECT_EQ (topDialog()->getDescription(), juce::String (juce::CharPointer_UTF8 ("A preset named \xe2\x80\x9cMine\xe2\x80\x9d already exists. Replace it?")));
        answer (replace ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey);
        EXPECT_EQ (topDialog(), nullptr);
        EXPECT_EQ (file.loadFileAsString() == before, ! replace);
        EXPECT_EQ (refreshes, replace ? 1 : 0);
    }
}

TEST_F (PresetControls, AFailedSaveShowsTheReasonAndKeepsTheFile)
{
    Shown shown;
    addUserPreset ("Mine");
    const auto file = presetsFolder().getChildFile ("Mine.zivp");
    const auto before = file.loadFileAsString();
    {
        // The simulated full disk lasts for this block, so the save has to be carried out inside
        // it: the first Return gives the name, the second agrees to replace.
        const DiskFullAfter diskFull (100);
        ziv::showSavePresetDialog (manager(), &shown.header.presetBox, [] {})->getTextEditor ("name")->setText ("Mine");
        answer (juce::KeyPress::returnKey);
        answer (juce::KeyPress::returnKey);  // replace it
    }
    // The dialog is back with the reason and the name typed, and the earlier file is whole.
    ASSERT_NE (topDialog(), nullptr);
    EXPECT_EQ (topDialog()->getName(), "Save preset");
    EXPECT_TRUE (topDialog()->getDescription().contains ("disk full")) << topDialog()->getDescription();
    EXPECT_EQ (topDialog()->getTextEditorContents ("name"), "Mine");
    // A save that breaks off partway must not leave a truncated file in place of the good one.
    EXPECT_EQ (file.loadFileAsString(), before);
    // Closed before the next dialog opens, so that topDialog() finds the new one.
    answer (juce::KeyPress::escapeKey);

    ziv::showSavePresetDialog (manager(), &shown.header.presetBox, [] {})->getTextEditor ("name")->setText (" :? ");
    answer (juce::KeyPress::returnKey);
    // This dialog is left open at the end: closing its header dismisses it, as
    // ClosingTheEditorWithTheDialogOpenDismissesIt checks.
    ASSERT_NE (topDialog(), nullptr);
    EXPECT_EQ (topDialog()->getDescription(), "A preset name needs a letter or a digit.");
}

TEST_F (PresetControls, FactoryNamesAreRefusedAndAUserFileOfOneIsManaged)
{
    Shown shown;
    // Saving and renaming give the same refusal, with the factory preset's own spelling whatever
    // was typed.
    const auto refusal = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9cPop Shine\xe2\x80\x9d is a factory preset. Choose another name."));

    // Save and Rename keep the dialog open with the reason, whatever the case typed.
    manager().applyFactoryPreset (1);
    ASSERT_EQ (manager().getCurrentPresetName(), "Pop Shine");
    auto* dialog = ziv::showSavePresetDialog (manager(), &shown.header.presetBox, [] {});
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "My Pop Shine");  // the factory name is not offered
    for (const char* typed : { "Pop Shine", "pop shine" })
    {
        // Through topDialog() and not `dialog`, since after a refusal the open dialog need not be
        // the first one.
        topDialog()->getTextEditor ("name")->setText (typed);
        answer (juce::KeyPress::returnKey);
        ASSERT_NE (topDialog(), nullptr) << typed;
        EXPECT_EQ (topDialog()->getName(), "Save preset");
        EXPECT_EQ (topDialog()->getDescription(), refusal) << typed;
        EXPECT_EQ (topDialog()->getTextEditorContents ("name"), typed);
    }
    answer (juce::KeyPress::escapeKey);
    EXPECT_TRUE (manager().getUserPresetFiles().isEmpty());

    addUserPreset ("Mine");
    ASSERT_TRUE (manager().loadUserPreset (presetsFolder().getChildFile ("Mine.zivp")));
    ziv::handlePresetMenuResult (ziv::presetMenuIds::renamePreset, manager(), manager().getUserPresetFiles(), &shown.header.presetBox, [] {});
    topDialog()->getTextEditor ("name")->setText ("POP SHINE");
    answer (juce::KeyPress::returnKey);
    ASSERT_NE (topDialog(), nullptr);
    EXPECT_EQ (topDialog()->getDescription(), refusal);
    answer (juce::KeyPress::escapeKey);
    // A refused rename leaves the file under its old name.
    EXPECT_TRUE (presetsFolder().getChildFile ("Mine.zivp").existsAsFile());

    // A file that already carries the name (copied in by hand) is renamed and deleted like any other.
    addUserPreset ("Pop Shine");
    // Only the new name is checked against the factory names, so a preset that already has such a
    // name can be renamed away from it.
    ASSERT_TRUE (manager().loadUserPreset (presetsFolder().getChildFile ("Pop Shine.zivp")));
    ziv::handlePresetMenuResult (ziv::presetMenuIds::renamePreset, manager(), manager().getUserPresetFiles(), &shown.header.presetBox, [] {});
    topDialog()->getTextEditor ("name")->setText ("Shine Copy");
    answer (juce::KeyPress::returnKey);
    EXPECT_EQ (topDialog(), nullptr);
    EXPECT_EQ (manager().getCurrentPresetName(), "Shine Copy");
    EXPECT_TRUE (presetsFolder().getChildFile ("Shine Copy.zivp").existsAsFile());
    EXPECT_FALSE (presetsFolder().getChildFile ("Pop Shine.zivp").exists());
    // The rename took the file away, so it is written again for the delete.
    addUserPreset ("Pop Shine");
    ASSERT_TRUE (manager().loadUserPreset (presetsFolder().getChildFile ("Pop Shine.zivp")));
    EXPECT_TRUE (manager().deleteUserPreset ("Pop Shine").wasOk());
    EXPECT_FALSE (presetsFolder().getChildFile ("Pop Shine.zivp").exists());
    // The loaded preset's file is gone, so its name goes too, although a factory preset of the
    // same name exists.
    EXPECT_EQ (manager().getCurrentPresetName(), "");
    // Deleting a user file of a factory name while the factory preset is loaded leaves that loaded.
    addUserPreset ("Pop Shine");
    // The name alone cannot tell the two apart here: what is loaded is the factory preset, so
    // deleting the file of the same name must not clear it.
    manager().applyFactoryPreset (1);
    EXPECT_TRUE (manager().deleteUserPreset ("Pop Shine").wasOk());
    EXPECT_EQ (manager().getCurrentPresetName(), "Pop Shine");
    EXPECT_FALSE (manager().isCurrentPresetUserFile());
}

TEST_F (PresetControls, TheMenuRenamesAndDeletesTheLoadedUserPreset)
{
    Shown shown;
    addUserPreset ("Mine");
    // Serves as the name already taken, and at the end shows that deleting touched no other file.
    addUserPreset ("Other");
    ASSERT_TRUE (manager().loadUserPreset (presetsFolder().getChildFile ("Mine.zivp")));
    int refreshes = 0;
    const auto refresh = [&] { ++refreshes; };

    // A name that is taken: the dialog comes back saying so.
    ziv::handlePresetMenuResult (ziv::presetMenuIds::renamePreset, manager(), manager().getUserPresetFiles(), &shown.header.presetBox, refresh);
    ASSERT_NE (topDialog(), nullptr);
    EXPECT_EQ (topDialog()->getTextEditorContents ("name"), "Mine");
    topDialog()->getTextEditor ("name")->setText ("Other");
    answer (juce::KeyPress::returnKey);
    ASSERT_NE (topDialog(), nullptr);
    EXPECT_TRUE (topDialog()->getDescription().contains ("already exists"));
    topDialog()->getTextEditor ("name")->setText ("Brighter");
    answer (juce::KeyPress::returnKey);
    EXPECT_EQ (topDialog(), nullptr);
    EXPECT_EQ (manager().getCurrentPresetName(), "Brighter");
    EXPECT_TRUE (presetsFolder().getChildFile ("Brighter.zivp").existsAsFile());
    EXPECT_FALSE (presetsFolder().getChildFile ("Mine.zivp").exists());
    // The refused name caused no refresh; only the rename that worked did.
    EXPECT_EQ (refreshes, 1);

    // Deleting asks. Keys go where the window sends them, to whatever has the focus: Escape and Return
    // keep the file, also with DELETE focused; Space on DELETE presses it only once its ring shows
    // (the first Space shows the ring); a click on DELETE deletes.
    const auto tab = (int) juce::KeyPress::tabKey, space = (int) juce::KeyPress::spaceKey, ret = (int) juce::KeyPress::returnKey;
    // One row for each way to answer the question: the keys in the order sent, whether DELETE is
    // then clicked, and whether the file should be gone afterwards.
    const struct
    {
        std::vector<int> keys;
        bool click, deletes;
    } answers[] = {
        { { (int) juce::KeyPress::escapeKey }, false, false },
        { { ret }, false, false },
        { { space, ret }, false, false },         // the focus starts on CANCEL, the highlighted one
        { { tab, ret }, false, false },           // DELETE focused, its ring shown: Return still cancels
        { { tab, space }, false, true },
        { {}, true, true },
    };
    int deletions = 0;
    for (const auto& a : answers)
    {
        // Only needed after a row that deleted the file; the other rows leave it there and loaded.
        if (! presetsFolder().getChildFile ("Brighter.zivp").exists())
        {
            addUserPreset ("Brighter");
            ASSERT_TRUE (manager().loadUserPreset (presetsFolder().getChildFile ("Brighter.zivp")));
        }
        ziv::handlePresetMenuResult (ziv::presetMenuIds::deletePreset, manager(), manager().getUserPresetFiles(), &shown.header.presetBox, refresh);
        ASSERT_NE (topDialog(), nullptr);
        EXPECT_EQ (topDialog()->getDescription(), juce::String (juce::CharPointer_UTF8 ("Delete the preset \xe2\x80\x9c" "Brighter\xe2\x80\x9d?")));
        // Each row starts with the focus ring hidden, as after using the mouse; a ring left by the
        // previous row's keys would let the first Space press a button.
        ziv::focusRing::mouseUsed();
        for (const int key : a.keys)
        {
            answer (key);
            if (key == tab)
            {
                // Checked inside the loop, between the keys, because the next key may close the
                // dialog.
                auto* focused = dynamic_cast<juce::Button*> (juce::Component::getCurrentlyFocusedComponent());
                EXPECT_TRUE (focused != nullptr && focused->getButtonText() == "DELETE");
                EXPECT_TRUE (focused != nullptr && ziv::focusRing::showsOn (*focused)) << "Tab shows the ring";
            }
        }
        if (a.click)
            for (auto* child : topDialog()->getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "DELETE")
                {
                    // The click closes the dialog that owns the child list being walked, so the
                    // loop must end right after it.
                    clickOn (*button);
                    break;
                }
        juce::String label;
        // Names the row in failure messages, since the loop gives no other hint of which one
        // failed.
        for (const int key : a.keys)
            label << juce::KeyPress (key).getTextDescription() << " ";
        label << (a.click ? "click" : "");
        EXPECT_EQ (presetsFolder().getChildFile ("Brighter.zivp").exists(), ! a.deletes) << label;
        if (topDialog() != nullptr)
            answer (juce::KeyPress::escapeKey);  // a dialog still open (Space only showed the ring) is left
        EXPECT_EQ (topDialog(), nullptr) << label;
        deletions += a.deletes ? 1 : 0;
    }
    // One refresh from the rename and one for each deletion: with two deleting rows that is 3.
    // Cancelling adds none.
    EXPECT_EQ (refreshes, 1 + deletions);
    // The box no longer names the deleted preset: the settings stay, unnamed and marked as changed.
    EXPECT_EQ (manager().getCurrentPresetName(), "");
    EXPECT_TRUE (manager().isModified());
    // There is no editor in this test to pass the manager's state on to the box, so it is done by
    // hand.
    shown.header.presetBox.setName (manager().getCurrentPresetName());
    shown.header.presetBox.setModified (manager().isModified());
    EXPECT_EQ (shown.header.presetBox.getTooltip(), "Unsaved settings (changed)");
    EXPECT_TRUE (presetsFolder().getChildFile ("Other.zivp").existsAsFile());
}
