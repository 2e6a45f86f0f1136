// The undo history: quick repeats on one control join into one step through the undo manager's
// coalescing, anything else is a step of its own, and a host restoring a project on a thread of its
// own hands the preset's bookkeeping and the history to the message thread.
#include "support/MessagePump.h"
#include "processor/OlmaProcessor.h"
#include "support/ParameterSnapshot.h"
#include "support/ProcessorFixture.h"

#include <thread>

namespace
{
struct History : ProcessorFixture
{
    // One gesture of the hand on a parameter, as a knob makes it (a wheel notch, an arrow key).
    void step (const char* id, float value)
    {
        auto* p = processor->parameters.getParameter (id);
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        p->endChangeGesture();
    }

    void pump (int ms = 20) { runMessages (ms); }

    EditHistory& history() { return processor->getSession().getHistory(); }
};
} // namespace

TEST_F (History, QuickRepeatsOnOneControlAreOneStep)
{
    step ("presence", 41.0f);
    step ("presence", 42.0f);
    step ("presence", 43.0f);
    step ("air", 60.0f);   // another control: a step of its own
    step ("air", 61.0f);

    EXPECT_EQ (history().getUndoDescription(), "Air");
    ASSERT_TRUE (history().undo());
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "air"), 50.0f);
    EXPECT_EQ (history().getUndoDescription(), "Presence");
    ASSERT_TRUE (history().undo());
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "presence"), 40.0f) << "the three notches undo together";
    EXPECT_FALSE (history().canUndo());

    ASSERT_TRUE (history().redo());
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "presence"), 43.0f);
    ASSERT_TRUE (history().redo());
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "air"), 61.0f);
}

TEST_F (History, ARepeatJoinsOnlyWhatItContinues)
{
    // A change by the host between two notches: the second starts elsewhere, and is a step of its own.
    step ("presence", 41.0f);
    setReal (processor->parameters, "presence", 70.0f);
    step ("presence", 71.0f);
    ASSERT_TRUE (history().undo());
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "presence"), 70.0f);
    ASSERT_TRUE (history().undo());
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "presence"), 40.0f);

    // After an undo a notch starts a new step, and a notch after the pause is one of its own.
    history().clear();
    step ("presence", 50.0f);
    ASSERT_TRUE (history().undo());
    step ("presence", 41.0f);
    juce::Thread::sleep ((int) EditHistory::joinRepeatsWithinMs + 50);
    step ("presence", 42.0f);
    ASSERT_TRUE (history().undo());
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "presence"), 41.0f);
    ASSERT_TRUE (history().undo());
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "presence"), 40.0f);
    EXPECT_FALSE (history().canUndo());
}

TEST_F (History, ARestoreOnAHostsThreadLeavesTheBookkeepingToTheMessageThread)
{
    processor->getSession().getPresets().applyFactoryPreset (3);
    step ("air", 20.0f);
    ASSERT_TRUE (history().canUndo());

    OlmaProcessor saved;
    saved.getSession().getPresets().applyFactoryPreset (5);  // "Breathy Air"
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    std::thread host ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();
    // The values are restored at once, and a state saved now names the restored preset; the
    // preset's bookkeeping and the history wait for the message thread.
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "air"), 85.0f);
    juce::MemoryBlock savedNow;
    processor->getStateInformation (savedNow);
    EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (savedNow.getData(), (int) savedNow.getSize())->getStringAttribute ("preset"),
               "Breathy Air");
    EXPECT_EQ (processor->getSession().getPresets().getCurrentPresetName(), "R&B Silk");
    EXPECT_TRUE (history().canUndo());

    pump();
    EXPECT_EQ (processor->getSession().getPresets().getCurrentPresetName(), "Breathy Air");
    EXPECT_FALSE (processor->getSession().getPresets().isModified());
    EXPECT_FALSE (history().canUndo());

    // A later restore on the message thread, or a preset loaded after, wins over an earlier
    // restore still waiting.
    OlmaProcessor other;
    juce::MemoryBlock defaults;
    other.getStateInformation (defaults);
    std::thread late ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); });
    late.join();
    processor->setStateInformation (defaults.getData(), (int) defaults.getSize());
    pump();
    EXPECT_EQ (processor->getSession().getPresets().getCurrentPresetName(), "Default");

    std::thread again ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); });
    again.join();
    processor->getSession().getPresets().applyFactoryPreset (1);
    pump();
    EXPECT_EQ (processor->getSession().getPresets().getCurrentPresetName(), "Pop Shine");
    EXPECT_TRUE (history().canUndo()) << "the load's step stays";
}

TEST_F (History, EveryWayAPresetLoadsIsOneStepNamedForIt)
{
    auto& presets = processor->getSession().getPresets();
    ASSERT_TRUE (presets.saveUserPreset ("Mine"));  // at the default's values, then changed below
    const auto mine = presets.getUserPresetFile ("Mine");
    step ("air", 90.0f);

    struct Case { const char* what; std::function<void()> load; const char* step; float air; };
    const Case cases[] = {
        { "a host's program change", [&] { processor->setCurrentProgram (5); }, "Load Breathy Air", 85.0f },
        { "the menu's factory item", [&] { presets.applyFactoryPreset (1); }, "Load Pop Shine", 75.0f },
        { "the menu's user item", [&] { presets.loadUserPreset (mine); }, "Load Mine", 50.0f },
        { "the arrow to the next", [&] { presets.stepPreset (+1); }, "Load Default", 50.0f },  // after the last, the first
    };
    float before = 90.0f;
    for (const auto& c : cases)
    {
        c.load();
        EXPECT_EQ (history().getUndoDescription(), c.step) << c.what;
        EXPECT_FLOAT_EQ (getReal (processor->parameters, "air"), c.air) << c.what;
        ASSERT_TRUE (history().undo()) << c.what;
        EXPECT_FLOAT_EQ (getReal (processor->parameters, "air"), before) << c.what << ": one undo takes the whole load back";
        ASSERT_TRUE (history().redo()) << c.what;
        before = c.air;
    }

    // A step inside another joins it: one undo for both, named by the outer.
    {
        const EditHistory::Step outer (history(), "Outer");
        const EditHistory::Step inner (history(), "Inner");
        step ("presence", 10.0f);
        presets.applyFactoryPreset (2);
    }
    EXPECT_EQ (history().getUndoDescription(), "Outer");
    ASSERT_TRUE (history().undo());
    EXPECT_EQ (presets.getCurrentPresetName(), "Default");
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "presence"), 40.0f);
}
