/*
 * Checks the editor's frame: the width it opens at, when it writes a new width to its file, how it
 * scales its 1100 by 700 content and which look it installs. TestEditor supplies a plain content
 * and counts ticks. Most tests step time by calling timerCallback directly, so the wait before a
 * write is counted in calls; only the timer test lets messages run. Saved files must be written
 * before the editor is built, as it takes the width and theme from them on opening.
 */
#include "support/MessagePump.h"
#include "processor/OlmaProcessor.h"
#include "support/Render.h"
#include "support/ProcessorFixture.h"
#include "support/ThemeGuard.h"

#include "ui/design/Palette.h"
#include "ui/kit/ScaledEditor.h"

namespace
{
struct Content : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::orange); }
};

// The content is a member here and is destroyed before the base class, so the destructor has to
// take it out of the editor first.
struct TestEditor : ziv::ScaledEditor
{
    explicit TestEditor (OlmaProcessor& p) : ScaledEditor (p) { setContent (&content); }
    ~TestEditor() override { clearContent(); }
    void tick() override { ++ticks; }

    Content content;
    int ticks = 0;
};

struct Frame : ProcessorFixture
{
    juce::File sizeFile() const { return kitFolder().getChildFile ("window_ZIV-OLMA.txt"); }

    void writeSizeFile (const juce::String& text)
    {
        kitFolder().createDirectory();
        // The last argument, null, keeps line endings as they are, so the case ending in \r\n
        // reaches the file unchanged.
        ASSERT_TRUE (sizeFile().replaceWithText (text, false, false, nullptr));
    }

    static void ticks (TestEditor& editor, int n)
    {
        for (int i = 0; i < n; ++i)
            editor.timerCallback();
    }

    ThemeGuard guard;
};
} // namespace

TEST_F (Frame, OpensAtTheSavedWidth)
{
    // Widths from 660 to 1760 are taken; others give 1100 rather than the nearest limit. The
    // height is width * 700 / 1100, rounded: 1000 gives 636.4 and so 636.
    const std::tuple<const char*, int, int> cases[] = {
        { nullptr, 1100, 700 }, { "1320", 1320, 840 }, { " 880\r\n", 880, 560 }, { "660", 660, 420 }, { "1760", 1760, 1120 },
        { "1761", 1100, 700 }, { "659", 1100, 700 }, { "abc", 1100, 700 }, { "", 1100, 700 }, { "-900", 1100, 700 },
        { "1000", 1000, 636 }, { "1234", 1234, 785 },
    };
    for (const auto& [content, width, height] : cases)
    {
        sizeFile().deleteFile();
        if (content != nullptr)
            writeSizeFile (content);
        TestEditor editor (*processor);
        EXPECT_EQ (editor.getWidth(), width) << (content ? content : "(no file)");
        EXPECT_EQ (editor.getHeight(), height) << (content ? content : "(no file)");
        const auto expected = juce::AffineTransform::scale ((float) width / 1100.0f);
        EXPECT_EQ (editor.content.getTransform().mat00, expected.mat00);
        EXPECT_EQ (editor.content.getBounds(), juce::Rectangle<int> (0, 0, 1100, 700));
    }
}

TEST_F (Frame, OpeningAndClosingLeavesTheFileAlone)
{
    {
        TestEditor editor (*processor);
        ticks (editor, 100);
    }
    EXPECT_FALSE (sizeFile().exists());

    writeSizeFile ("1320");
    const auto written = sizeFile().getLastModificationTime();
    // Lets the clock move on, so that writing the same text again would show in the file's time.
    juce::Thread::sleep (20);
    {
        TestEditor editor (*processor);
        ticks (editor, 100);
    }
    EXPECT_EQ (sizeFile().loadFileAsString(), "1320");
    EXPECT_EQ (sizeFile().getLastModificationTime(), written);
}

TEST_F (Frame, ResizeIsWrittenOnceAfterTheQuietPeriod)
{
    TestEditor editor (*processor);
    editor.setSize (1320, 840);
    // The write comes with the 30th quiet tick, about a second at 33 ms each; 29 must not bring
    // it.
    ticks (editor, 29);
    EXPECT_FALSE (sizeFile().exists());
    editor.setSize (1430, 910);   // a new resize restarts the countdown
    ticks (editor, 29);
    EXPECT_FALSE (sizeFile().exists());
    ticks (editor, 1);
    EXPECT_EQ (sizeFile().loadFileAsString(), "1430");
    EXPECT_EQ (editor.ticks, 59);

    sizeFile().deleteFile();
    ticks (editor, 100);
    EXPECT_FALSE (sizeFile().exists());  // written once, not again
}

TEST_F (Frame, ClosingWritesAPendingWidthAtOnce)
{
    {
        TestEditor editor (*processor);
        editor.setSize (880, 560);
        // Far short of the 30 ticks, so only the closing can write the width.
        ticks (editor, 5);
    }
    EXPECT_EQ (sizeFile().loadFileAsString(), "880");
}

TEST_F (Frame, LimitsAndAspectRatio)
{
    TestEditor editor (*processor);
    auto* c = editor.getConstrainer();
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getMinimumWidth(), 660);
    EXPECT_EQ (c->getMinimumHeight(), 420);
    EXPECT_EQ (c->getMaximumWidth(), 1760);
    EXPECT_EQ (c->getMaximumHeight(), 1120);
    EXPECT_DOUBLE_EQ (c->getFixedAspectRatio(), 1100.0 / 700.0);

    // A drag past the limits stops at them, with the height following the width.
    for (auto [w, h, expectedW] : { std::tuple<int, int, int> { 400, 300, 660 }, { 3000, 1200, 1760 }, { 1210, 700, 1210 } })
    {
        juce::Rectangle<int> bounds (0, 0, w, h);
        // The last two flags mark the bottom and right edges as dragged. 1210 lies within the
        // limits, so only its height changes, from 700 to about 770.
        c->checkBounds (bounds, editor.getBounds(), {}, false, false, true, true);
        EXPECT_EQ (bounds.getWidth(), expectedW) << w;
        EXPECT_NEAR (bounds.getHeight(), expectedW * 700.0 / 1100.0, 1.0) << w;
    }
    EXPECT_TRUE (editor.isResizable());
}

TEST_F (Frame, OffAspectSizesScaleByWidthOverTheBackground)
{
    ziv::lightTheme = true;
    TestEditor editor (*processor);
    // 1320 / 1100 gives 1.2 for both axes, so the content ends at row 840 and row 880 shows the
    // background.
    editor.setSize (1320, 900);
    EXPECT_FLOAT_EQ (editor.content.getTransform().mat00, 1.2f);
    EXPECT_FLOAT_EQ (editor.content.getTransform().mat11, 1.2f);
    const auto image = render::component (editor);
    EXPECT_EQ (image.getPixelAt (600, 400), juce::Colours::orange);
    EXPECT_EQ (image.getPixelAt (600, 880), ziv::palette().background);
}

TEST_F (Frame, TheTimerDrivesTheTick)
{
    TestEditor editor (*processor);
    EXPECT_TRUE (editor.isTimerRunning());
    EXPECT_EQ (editor.getTimerInterval(), 33);
    runMessages (200);
    EXPECT_GE (editor.ticks, 2);
}

TEST_F (Frame, InstallsTheKitLookWithTheSavedTheme)
{
    writeSizeFile ("1100");
    kitFolder().getChildFile ("theme.txt").replaceWithText ("light");
    // Set to dark so that the light theme can only come from the file.
    ziv::lightTheme = false;
    TestEditor editor (*processor);
    EXPECT_TRUE (ziv::lightTheme.load());
    EXPECT_NE (dynamic_cast<ziv::LookAndFeel*> (&editor.content.getLookAndFeel()), nullptr);
    EXPECT_EQ (editor.getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xFFFFFFFFu);
}
