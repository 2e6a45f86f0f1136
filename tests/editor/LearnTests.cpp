// The LEARN button, worked by hand while a voice plays through the processor on a thread of its
// own, as a host's audio thread plays it.
#include "support/RealInput.h"
#include "support/ShownEditor.h"
#include "support/TestVoice.h"
#include "support/FrameworkCompat.h"

#include <thread>

namespace
{
// Plays a voice through the processor in blocks, four times faster than real time, until stopped.
class Player
{
public:
    // Renders the voice up front at its own rate, so the playing thread only copies samples.
    Player (OlmaProcessor& p, const TestVoice& voice) : Player (p, voice.make (24.0), voice.rate) {}

    // The sound must be longer than one block of 512 samples, because the loop wraps at its length
    // less one block. It is taken by value and moved in, so the thread reads a buffer that the
    // player owns.
    Player (OlmaProcessor& p, std::vector<float> sound, double rate) : processor (p), samples (std::move (sound))
    {
        // Preparing comes before the thread starts, so this player's own blocks never run while it
        // prepares the processor.
        processor.prepareToPlay (rate, blockSize);
        // Started last, when every member the thread reads is ready. The lambda copies `rate`
        // because that parameter is gone once the constructor returns, while `this` stays good
        // until the destructor has joined.
        thread = std::thread ([this, rate]
        {
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            // Wrapping at the length less one block keeps each read inside the sound. With 192000
            // samples the wrap is at 191488, so the last block starts at 190976 and the next one
            // at 0. For a length that is no multiple of 512 the next round starts a little way in
            // instead.
            for (size_t start = 0; ! stop; start = (start + blockSize) % (samples.size() - blockSize))
            {
                // One mono sound feeds both channels. The block is filled again on each pass
                // because the processor works in place, and its last output must not come back in
                // as input.
                for (int ch = 0; ch < 2; ++ch)
                    block.copyFrom (ch, 0, samples.data() + start, blockSize);
                processor.processBlock (block, midi);
                // At 48000 Hz a block lasts 10.67 ms, so the thread sleeps 2666 microseconds. The
                // processing time comes on top, which makes four times real time the upper limit.
                std::this_thread::sleep_for (std::chrono::microseconds ((int) (1.0e6 * blockSize / rate / 4.0)));
            }
        });
    }

    ~Player()
    {
        // Setting the flag first lets the loop end after the block at hand; joining without it
        // would wait forever. The join is needed too, since destroying a thread that is still
        // joinable ends the program.
        stop = true;
        thread.join();
    }

private:
    static constexpr int blockSize = 512;
    // Held by reference: the processor must outlive the player.
    OlmaProcessor& processor;
    std::vector<float> samples;
    // Atomic because the test's thread sets it while the playing thread reads it.
    std::atomic<bool> stop { false };
    std::thread thread;
};

struct LearnByHand : EditorFixture
{
    // Pumps the message loop until Learn stops listening, or `seconds` pass.
    static bool waitWhileListening (OlmaScreen& screen, double seconds)
    {
        // Each turn pumps 50 ms, so 20 turns make a second and 30.0 seconds allow 600 turns.
        // Pumping rather than sleeping keeps the editor's timers and messages running meanwhile.
        for (int i = 0; i < (int) (seconds * 20) && screen.learner.isListening(); ++i)
            pump (50);
        // True means only that Learn no longer listens, which also holds if it never started or
        // was cancelled. Callers therefore start it first and look at the result afterwards.
        return ! screen.learner.isListening();
    }
};
} // namespace

TEST_F (LearnByHand, AClickListensToThePlayingVoiceAndSetsItsProposalAsOneStepInTheShownSlot)
{
    RealInput hand;
    ASSERT_TRUE (hand.available()) << "the display has no test extension for real input";
    ShownEditor shown (*processor);
    auto& c = shown.content();
    auto& screen = c.screen;

    // B shown: Learn sets B and leaves A as it was.
    byHand::click (c.header.abSwitch);
    ASSERT_EQ (processor->getSession().getShownSlot(), AbSlots::Slot::b);
    // Read with B shown, in the order the checks below index: 0 Presence, 1 Air, 2 Silk, 3 Mix, 4
    // Trim.
    const float before[] = { real ("presence"), real ("air"), real ("silk"), real ("mix"), real ("trim") };

    TestVoice voice;
    voice.slopeDb = 8.0;  // darker than the target: Learn lifts it
    // Declared after the editor, so it is destroyed first: the audio stops before the window
    // closes, even when an ASSERT leaves the test early.
    Player player (*processor, voice);
    hand.click (screen.learnButton);
    ASSERT_TRUE (screen.learner.isListening());
    EXPECT_TRUE (processor->getSession().getLearnCapture().isArmed());

    // The ring fills as the voice is heard; the trace shows the voice against the target.
    for (int i = 0; i < 200 && screen.learner.getProgress() < 0.3f; ++i)
        pump (50);
    ASSERT_TRUE (screen.learnButton.getProgress().has_value());
    // Rounding to a whole percent moves a value by at most 0.005, for example 0.304 to 0.30; the
    // rest of the tolerance is for float error.
    EXPECT_NEAR (*screen.learnButton.getProgress(), screen.learner.getProgress(), 0.006f);  // shown to the percent
    EXPECT_TRUE (screen.learnButton.getTooltip().startsWith ("Learn: listening, ")) << screen.learnButton.getTooltip();
    EXPECT_TRUE (screen.learnNote.getText().startsWith ("Listening: ")) << screen.learnNote.getText();
    ASSERT_TRUE (screen.curve.getVoice().has_value());

    ASSERT_TRUE (waitWhileListening (screen, 30.0)) << "Learn never finished";
    EXPECT_FALSE (processor->getSession().getLearnCapture().isArmed());
    EXPECT_FALSE (screen.learnButton.getProgress().has_value());
    const auto& result = screen.learner.getResult();
    ASSERT_TRUE (result.has_value());
    ASSERT_EQ (result->outcome, LearnProposal::Outcome::lifted) << result->outcomeText();
    EXPECT_EQ (screen.learnNote.getText(), "Lifted to the target");

    // Presence, Air and Silk as proposed (to the parameters' steps); Mix and Trim as they were.
    EXPECT_NEAR (real ("presence"), 100.0f * result->presence, 0.51f);
    // The proposal is a fraction and the parameter a hundred times that. A proposal of 0.374 means
    // 37.4: a stored 37 is 0.4 off and passes, a stored 36 is 1.4 off and fails.
    EXPECT_NEAR (real ("air"), 100.0f * result->air, 0.51f);
    EXPECT_NEAR (real ("silk"), 100.0f * result->silk, 0.51f);
    // The sum is compared because the lift may go into Presence, Air or both.
    EXPECT_GT (real ("air") + real ("presence"), before[0] + before[1]);
    EXPECT_EQ (real ("mix"), before[3]);
    EXPECT_EQ (real ("trim"), before[4]);

    // One undo step takes all three back; redo brings them again.
    EXPECT_EQ (processor->getSession().getHistory().getUndoDescription(), "Learn");
    // Read back from the parameters, not from the result: redo must bring back exactly the values
    // that were stored, after rounding to their steps.
    const float learned[] = { real ("presence"), real ("air"), real ("silk") };
    // Called once on purpose. Had the three settings been recorded as separate steps, some of them
    // would still hold Learn's values in the checks that follow.
    ASSERT_TRUE (processor->getSession().getHistory().undo());
    EXPECT_EQ (real ("presence"), before[0]);
    EXPECT_EQ (real ("air"), before[1]);
    EXPECT_EQ (real ("silk"), before[2]);
    ASSERT_TRUE (processor->getSession().getHistory().redo());
    EXPECT_EQ (real ("presence"), learned[0]);
    EXPECT_EQ (real ("air"), learned[1]);

    // A is as it was; B keeps what Learn set.
    byHand::click (c.header.abSwitch);
    // The values in `before` were read from B, so this comparison also relies on both slots having
    // started out alike.
    EXPECT_EQ (real ("presence"), before[0]);
    EXPECT_EQ (real ("air"), before[1]);
    byHand::click (c.header.abSwitch);
    EXPECT_EQ (real ("air"), learned[1]);
}

TEST_F (LearnByHand, ASecondClickCancelsAndTheKeysWorkItToo)
{
    RealInput hand;
    ASSERT_TRUE (hand.available()) << "the display has no test extension for real input";
    ShownEditor shown (*processor);
    auto& screen = shown.content().screen;
    const float air = real ("air");
    const auto undo = processor->getSession().getHistory().getUndoDescription();

    TestVoice voice;
    voice.slopeDb = 8.0;
    Player player (*processor, voice);
    hand.click (screen.learnButton);
    for (int i = 0; i < 200 && screen.learner.getProgress() < 0.2f; ++i)
        pump (50);
    // The loop above also ends when its 200 turns run out, so the progress is checked before the
    // click that is meant to cancel.
    ASSERT_GE (screen.learner.getProgress(), 0.2f);
    hand.click (screen.learnButton);
    EXPECT_FALSE (screen.learner.isListening());
    EXPECT_FALSE (processor->getSession().getLearnCapture().isArmed());
    EXPECT_EQ (screen.learnNote.getText(), "Cancelled: nothing set");
    // The voice keeps playing during this wait, so a proposal that arrived late, after the cancel,
    // would show in the checks below.
    pump (500);
    EXPECT_EQ (real ("air"), air);
    EXPECT_EQ (processor->getSession().getHistory().getUndoDescription(), undo);

    // From the keyboard: Tab to the button, Space starts, Return cancels.
    screen.learnButton.grabKeyboardFocus();
    // Shift+Tab steps off the button and Tab steps forward onto it again. This shows that the
    // button is reached by tabbing and not just by the direct focus call.
    byHand::key (shown.window, juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    byHand::key (shown.window, juce::KeyPress::tabKey);
    ASSERT_TRUE (screen.learnButton.hasKeyboardFocus (false));
    byHand::key (shown.window, juce::KeyPress::spaceKey);
    EXPECT_TRUE (screen.learner.isListening());
    auto* handler = screen.learnButton.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getTitle(), "Learn");
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_TRUE (handler->getValueInterface()->getCurrentValueAsString().startsWith ("listening, "));
    byHand::key (shown.window, juce::KeyPress::returnKey);
    EXPECT_FALSE (screen.learner.isListening());
    EXPECT_EQ (real ("air"), air);
}

TEST_F (LearnByHand, ClosingTheEditorWhileListeningSetsNothing)
{
    TestVoice voice;
    voice.slopeDb = 8.0;
    const float air = real ("air");
    {
        // The player is declared before the editor here, the other way round from the other tests.
        // The editor is thus destroyed first, while the voice still plays and Learn still listens,
        // which is the case under test.
        Player player (*processor, voice);
        ShownEditor shown (*processor);
        auto& screen = shown.content().screen;
        byHand::click (screen.learnButton);
        for (int i = 0; i < 200 && screen.learner.getProgress() < 0.5f; ++i)
            pump (50);
        ASSERT_GE (screen.learner.getProgress(), 0.5f);
    }
    // The capture belongs to the processor's session, which outlives the editor, so closing the
    // editor has to disarm it.
    EXPECT_FALSE (processor->getSession().getLearnCapture().isArmed());
    // Gives messages still queued from the closed editor time to run before Air is compared.
    pump (200);
    EXPECT_EQ (real ("air"), air);
}

TEST_F (LearnByHand, TheGearMenuAimsLearnAtABrightVoiceWithoutTouchingTheState)
{
    RealInput hand;
    ASSERT_TRUE (hand.available()) << "the display has no test extension for real input";
    // Builds the menu afresh on each call and joins all ticked texts of its top level. Comparing
    // with a single text therefore also shows that nothing else there is ticked.
    const auto ticked = [] (OlmaContent& c)
    {
        juce::StringArray texts;
        const auto menu = c.buildGearMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isTicked)
                texts.add (it.getItem().text);
        return texts.joinIntoString ("; ");
    };
    juce::MemoryBlock stateBefore, stateAfter;
    processor->getStateInformation (stateBefore);
    {
        ShownEditor shown (*processor);
        auto& c = shown.content();
        EXPECT_EQ (ticked (c), "Learn toward natural speech");

        // By hand: the gear, then down past Undo and Redo (nothing to undo yet) to the second target.
        hand.click (c.header.gearButton);
        // Checks that the menu is open before the keys are sent; otherwise they would go to the
        // editor.
        ASSERT_NE (juce::Component::getCurrentlyModalComponent(), nullptr);
        hand.key (juce::KeyPress::downKey);
        hand.key (juce::KeyPress::downKey);
        hand.key (juce::KeyPress::returnKey);
        hand.settle (100);
        EXPECT_EQ (ticked (c), "Learn toward a bright, present voice");
    }
    processor->getStateInformation (stateAfter);
    EXPECT_EQ (stateBefore, stateAfter) << "the target is no part of the saved state";

    // Opened again, the editor still aims there, and Learn lifts a voice a little below natural
    // speech's brightness to the bright target.
    ShownEditor shown (*processor);
    auto& screen = shown.content().screen;
    EXPECT_EQ (ticked (shown.content()), "Learn toward a bright, present voice");
    TestVoice voice;
    voice.slopeDb = 5.0;
    Player player (*processor, voice);
    hand.click (screen.learnButton);
    ASSERT_TRUE (waitWhileListening (screen, 30.0)) << "Learn never finished";
    const auto& result = screen.learner.getResult();
    ASSERT_TRUE (result.has_value());
    ASSERT_EQ (result->outcome, LearnProposal::Outcome::lifted) << result->outcomeText();
    // The prediction must land within 0.5 dB of the bright target, so a lift alone is not enough:
    // it has to aim at the chosen target.
    EXPECT_NEAR (result->predictedBalanceDb, LearnTarget::bright().balanceDb, 0.5);
    ASSERT_TRUE (screen.curve.getVoice().has_value());
    EXPECT_TRUE (screen.curve.getVoice()->target == LearnTarget::bright());
    EXPECT_NEAR (real ("presence"), 100.0f * result->presence, 0.51f);
}

TEST_F (LearnByHand, SilenceComingInIsSaidForAsLongAsItLasts)
{
    // The standalone program starts with its input muted: its processor hears exact zeros.
    const auto wrapper = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    // This setting is shared by the whole process, so it is set before the editor opens and put
    // back at the end of the test.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    {
        ShownEditor shown (*processor);
        auto& screen = shown.content().screen;
        // No audio device runs: nothing comes at all.
        byHand::click (screen.learnButton);
        for (int i = 0; i < 100 && ! screen.learnNote.getText().startsWith ("No audio"); ++i)
            pump (50);
        EXPECT_EQ (screen.learnNote.getText(), "No audio comes in: choose an audio device in Options...");
        // This click cancels the first attempt, so that the next one starts Learn anew with the
        // silent player running.
        byHand::click (screen.learnButton);
        {
            // The inner scope joins this player's thread before the voice's player starts. Two
            // players at once would call the processor from two threads.
            Player muted (*processor, std::vector<float> (48000 * 4, 0.0f), 48000.0);
            byHand::click (screen.learnButton);
            for (int i = 0; i < 100 && ! screen.learnNote.getText().contains ("muted"); ++i)
                pump (50);
            EXPECT_EQ (screen.learnNote.getText(), "The input is muted or silent: unmute it in Settings...");
            EXPECT_TRUE (screen.learner.isListening());
        }
        // Unmuted: the voice is heard, and the note counts it again.
        TestVoice voice;
        // Learn is not clicked again: it has been listening since the silence, and must pick up
        // the voice by itself.
        Player player (*processor, voice);
        for (int i = 0; i < 200 && ! screen.learnNote.getText().startsWith ("Listening: "); ++i)
            pump (50);
        EXPECT_TRUE (screen.learnNote.getText().startsWith ("Listening: ")) << screen.learnNote.getText();
        byHand::click (screen.learnButton);
    }
    // In a host, silence means nothing plays.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_VST3;
    {
        ShownEditor shown (*processor);
        auto& screen = shown.content().screen;
        Player stopped (*processor, std::vector<float> (48000 * 4, 0.0f), 48000.0);
        byHand::click (screen.learnButton);
        for (int i = 0; i < 100 && ! screen.learnNote.getText().contains ("silence"); ++i)
            pump (50);
        EXPECT_EQ (screen.learnNote.getText(), "Hearing only silence: play the voice in the host");
        byHand::click (screen.learnButton);
    }
    // The checks above are all EXPECT, which carry on after a failure, so this line is reached. An
    // ASSERT there would return early and leave later tests with the wrong wrapper type.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = wrapper;
}

TEST_F (LearnByHand, ARecordedVoiceDroppedOnTheScreenIsLearnedFromAsOneStep)
{
    TestVoice voice;
    voice.slopeDb = 8.0;
    const auto samples = voice.make (20.0);
    const auto take = documents.getChildFile ("take.wav");
    {
        juce::WavAudioFormat wav;
        // The writer lives only in this scope. Its destruction completes the WAV header and closes
        // the file, which must happen before the screen reads it.
        auto writer = compat::createWriter (wav, take.createOutputStream(), voice.rate, 1, 32);
        ASSERT_NE (writer, nullptr);
        const float* channels[] = { samples.data() };
        writer->writeFromFloatArrays (channels, 1, (int) samples.size());
    }
    ShownEditor shown (*processor);
    auto& c = shown.content();
    auto& screen = c.screen;

    // LEARN's menu offers it; a drop of one recording is taken, anything else is not.
    juce::StringArray items;
    const auto menu = c.buildGearMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().text);
    EXPECT_TRUE (items.contains ("Learn from a file...")) << items.joinIntoString ("; ");
    EXPECT_TRUE (screen.isInterestedInFileDrag ({ take.getFullPathName() }));
    EXPECT_FALSE (screen.isInterestedInFileDrag ({ documents.getChildFile ("notes.txt").getFullPathName() }));
    EXPECT_FALSE (screen.isInterestedInFileDrag ({ take.getFullPathName(), take.getFullPathName() }));

    // The drop is made by calling the handler directly, and no player runs: whatever Learn hears
    // comes from the file.
    screen.filesDropped ({ take.getFullPathName() }, 10, 10);
    EXPECT_TRUE (screen.learner.isLearningFromFile());
    EXPECT_TRUE (screen.learnNote.getText().startsWith ("Learning from take.wav")) << screen.learnNote.getText();
    ASSERT_TRUE (waitWhileListening (screen, 20.0)) << "Learn never finished the file";
    const auto& result = screen.learner.getResult();
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->outcome, LearnProposal::Outcome::lifted) << result->outcomeText();
    EXPECT_NEAR (real ("air"), 100.0f * result->air, 0.51f);
    EXPECT_EQ (processor->getSession().getHistory().getUndoDescription(), "Learn");
    // Only the first eight characters are compared, and without regard to case, so the note may go
    // on in its own words.
    EXPECT_TRUE (screen.learnNote.getText().startsWithIgnoreCase (juce::String (result->outcomeText()).substring (0, 8)))
        << screen.learnNote.getText();

    // A file that is no recording is said so, and nothing starts.
    const auto notes = documents.getChildFile ("notes.wav");
    // The name ends in .wav but the content is plain text, so the refusal has to come from reading
    // the file, not from its extension.
    notes.replaceWithText ("not audio");
    screen.filesDropped ({ notes.getFullPathName() }, 10, 10);
    EXPECT_FALSE (screen.learner.isListening());
    EXPECT_TRUE (screen.learnNote.getText().contains ("notes.wav")) << screen.learnNote.getText();
}
