// Renders the whole editor, with the engine fed the demo voice so the screen is alive, in both
// themes at 660, 1100 and 1760 pixels wide into the build's review folder.
#include "processor/OlmaProcessor.h"
#include "support/Render.h"
#include "support/TempDocuments.h"
#include "support/ThemeGuard.h"

#include "DemoVoice.h"
#include "ui/editor/OlmaEditor.h"
#include "ui/design/Palette.h"

namespace
{
using EditorReview = TempDocuments;

// Plays `seconds` of the demo voice through the processor, ticking the editor every 33 ms.
void play (OlmaProcessor& processor, OlmaEditor& editor, double seconds)
{
    const double rate = 48000;
    auto voice = makeDemoVoice (rate, seconds, 2);
    processor.prepareToPlay (rate, 1584);
    juce::MidiBuffer midi;
    for (int start = 0; start + 1584 <= voice.getNumSamples(); start += 1584)  // 33 ms blocks
    {
        juce::AudioBuffer<float> block (voice.getArrayOfWritePointers(), 2, start, 1584);
        processor.processBlock (block, midi);
        editor.timerCallback();
    }
}
} // namespace

TEST_F (EditorReview, RendersBothThemesAtThreeSizes)
{
    ThemeGuard guard;
    OlmaProcessor processor;
    processor.getSession().getPresets().applyFactoryPreset (1);
    OlmaEditor editor (processor);
    play (processor, editor, 5.3);

    std::map<bool, juce::Image> at1100;
    for (bool light : { false, true })
    {
        ziv::lightTheme = light;
        for (int width : { 660, 1100, 1760 })
        {
            editor.setSize (width, juce::roundToInt (width * 700.0f / 1100.0f));
            const auto image = render::component (editor);
            EXPECT_EQ (image.getWidth(), width);
            render::saveForReview (image, juce::String ("editor-") + (light ? "light-" : "dark-") + juce::String (width));
            if (width == 1100)
                at1100[light] = image;
        }
    }
    EXPECT_FALSE (render::same (at1100[false], at1100[true]));
    // The screen is alive: the air readout shows a boost.
    EXPECT_GT (editor.getContent()->screen.orb.getDisplayedAirDb(), 1.0f);
}

TEST_F (EditorReview, RendersListenOnAndSlotBShown)
{
    // What a user must not miss: Listen on (its switch and the screen's caption in the warning
    // accent), Level Match on, and B shown; at the smallest size too.
    ThemeGuard guard;
    OlmaProcessor processor;
    processor.getSession().getPresets().applyFactoryPreset (1);
    processor.getSession().flipSlots();
    for (const auto* id : { "listen", "match" })
        processor.parameters.getParameter (id)->setValueNotifyingHost (1.0f);
    OlmaEditor editor (processor);
    play (processor, editor, 2.0);

    auto& content = *editor.getContent();
    EXPECT_EQ (content.screen.orb.getCaption(), OlmaOrb::Caption::listen);
    EXPECT_EQ (content.header.abSwitch.getShown(), 1);
    EXPECT_EQ (content.header.copyButton.getTitle(), "Copy B to A");
    for (bool light : { false, true })
    {
        ziv::lightTheme = light;
        for (int width : { 660, 1100 })
        {
            editor.setSize (width, juce::roundToInt (width * 700.0f / 1100.0f));
            render::saveForReview (render::component (editor), juce::String ("editor-listen-b-") + (light ? "light-" : "dark-") + juce::String (width));
        }
    }
}

TEST_F (EditorReview, RendersLearnListeningAndDone)
{
    // The LEARN button's ring part-filled with the voice's trace behind the curve, then what Learn
    // set, with its note.
    ThemeGuard guard;
    OlmaProcessor processor;
    OlmaEditor editor (processor);
    auto& screen = editor.getContent()->screen;
    processor.prepareToPlay (48000, 1584);
    screen.learnButton.press();
    play (processor, editor, 5.0);
    ASSERT_TRUE (screen.learner.isListening());
    for (bool light : { false, true })
    {
        ziv::lightTheme = light;
        render::saveForReview (render::component (editor), juce::String ("editor-learning-") + (light ? "light" : "dark"));
    }
    play (processor, editor, 12.0);
    // What it heard settles on a thread of its own; the editor's timer sets it once done.
    for (int i = 0; i < 500 && screen.learner.isListening(); ++i)
    {
        juce::Thread::sleep (10);
        editor.timerCallback();
    }
    ASSERT_FALSE (screen.learner.isListening());
    ASSERT_TRUE (screen.curve.getVoice().has_value());
    for (bool light : { false, true })
    {
        ziv::lightTheme = light;
        render::saveForReview (render::component (editor), juce::String ("editor-learned-") + (light ? "light" : "dark"));
    }
}
