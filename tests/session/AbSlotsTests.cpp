// A/B: two complete settings with their presets, flipped and copied as single undo steps, seen by
// hosts as ordinary parameter changes, and both back after a reload with the one that was shown.
#include "processor/OlmaProcessor.h"
#include "support/ParameterSnapshot.h"
#include "support/ProcessorFixture.h"

namespace
{
using AbSlotsTest = ProcessorFixture;

// Counts the gestures a host would record.
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
    int begun = 0, ended = 0;
};

} // namespace

TEST_F (AbSlotsTest, AFlipKeepsBothSettingsWithTheirPresetsAndIsOneUndoStep)
{
    auto& p = *processor;
    p.getSession().getPresets().applyFactoryPreset (1);
    setReal (p.parameters, "air", 90);  // A: Pop Shine, changed
    setReal (p.parameters, "listen", 1);
    const auto a = snapshot (p);

    GestureCounter host;
    p.addListener (&host);
    p.getSession().flipSlots();
    EXPECT_EQ (p.getSession().getShownSlot(), AbSlots::Slot::b);
    EXPECT_EQ (snapshot (p), a) << "B starts as a copy of A";
    EXPECT_EQ (host.begun, 0) << "nothing changed, nothing for the host to record";

    p.getSession().getPresets().applyFactoryPreset (4);  // into B, the slot shown
    setReal (p.parameters, "trim", -3);
    const auto b = snapshot (p);
    const auto bName = p.getSession().getPresets().getCurrentPresetName();
    EXPECT_FALSE (p.getSession().getPresets().isModified());

    p.getSession().flipSlots();
    EXPECT_EQ (p.getSession().getShownSlot(), AbSlots::Slot::a);
    EXPECT_EQ (snapshot (p), a);
    EXPECT_EQ (p.getSession().getPresets().getCurrentPresetName(), "Pop Shine");
    EXPECT_TRUE (p.getSession().getPresets().isModified()) << "A's modified mark comes back";
    EXPECT_GT (host.begun, 0);
    EXPECT_EQ (host.begun, host.ended);
    p.removeListener (&host);

    // Listen is a way of hearing, not a setting: a flip leaves it as it is.
    setReal (p.parameters, "listen", 0);
    p.getSession().flipSlots();
    EXPECT_EQ (getReal (p.parameters, "listen"), 0.0f);
    EXPECT_EQ (p.getSession().getPresets().getCurrentPresetName(), bName);
    auto bNow = snapshot (p);
    bNow["listen"] = b.at ("listen");
    EXPECT_EQ (bNow, b);

    // One step each, named for what it did.
    EXPECT_EQ (p.getSession().getHistory().getUndoDescription(), "A/B");
    ASSERT_TRUE (p.getSession().getHistory().undo());
    EXPECT_EQ (p.getSession().getShownSlot(), AbSlots::Slot::a);
    EXPECT_EQ (p.getSession().getPresets().getCurrentPresetName(), "Pop Shine");
    EXPECT_FLOAT_EQ (getReal (p.parameters, "air"), 90);
    ASSERT_TRUE (p.getSession().getHistory().redo());
    EXPECT_EQ (p.getSession().getShownSlot(), AbSlots::Slot::b);
    EXPECT_EQ (p.getSession().getPresets().getCurrentPresetName(), bName);

    // So is Bypass: bypassed to compare, a flip stays bypassed, and the host records no bypass change.
    setReal (p.parameters, "bypass", 1);
    struct BypassWatcher : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed += index == 7 ? 1 : 0; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        int changed = 0;
    } bypassWatch;
    p.addListener (&bypassWatch);
    for (int flips = 0; flips < 2; ++flips)
    {
        p.getSession().flipSlots();
        EXPECT_EQ (getReal (p.parameters, "bypass"), 1.0f);
    }
    p.removeListener (&bypassWatch);
    EXPECT_EQ (bypassWatch.changed, 0);
}

TEST_F (AbSlotsTest, CopyPutsTheShownSettingsIntoTheOtherSlot)
{
    auto& p = *processor;
    p.getSession().flipSlots();                          // B shown
    p.getSession().getPresets().applyFactoryPreset (6);
    const auto b = snapshot (p);
    p.getSession().flipSlots();                          // A shown: defaults
    EXPECT_NE (snapshot (p), b);

    p.getSession().copyShownSlotToOther();
    EXPECT_EQ (p.getSession().getHistory().getUndoDescription(), "Copy A to B");
    const auto a = snapshot (p);
    p.getSession().flipSlots();
    EXPECT_EQ (snapshot (p), a);
    EXPECT_EQ (p.getSession().getPresets().getCurrentPresetName(), "Default") << "B is now A's copy";

    // Undo the flip and the copy: B holds its own settings again.
    ASSERT_TRUE (p.getSession().getHistory().undo());
    ASSERT_TRUE (p.getSession().getHistory().undo());
    p.getSession().flipSlots();
    EXPECT_EQ (snapshot (p), b);
}

TEST_F (AbSlotsTest, BothSlotsComeBackOnReloadWithTheOneShown)
{
    auto& p = *processor;
    p.getSession().getPresets().applyFactoryPreset (2);
    setReal (p.parameters, "presence", 12.3f);  // A: changed
    const auto a = snapshot (p);
    const auto aName = p.getSession().getPresets().getCurrentPresetName();
    p.getSession().flipSlots();
    p.getSession().getPresets().applyFactoryPreset (8);
    setReal (p.parameters, "bypass", 1);
    setReal (p.parameters, "match", 1);
    const auto b = snapshot (p);
    const auto state = savedState (p);

    OlmaProcessor reloaded;
    reloaded.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (reloaded.getSession().getShownSlot(), AbSlots::Slot::b);
    EXPECT_EQ (snapshot (reloaded), b);
    reloaded.getSession().flipSlots();
    auto aNow = snapshot (reloaded);
    // Bypass and Level Match are ways of hearing, not settings: a flip leaves them as they are.
    for (const char* hearing : { "match", "bypass" })
    {
        EXPECT_EQ (aNow.at (hearing), 1.0f) << hearing << " is not in a slot";
        aNow[hearing] = a.at (hearing);
    }
    EXPECT_EQ (aNow, a);
    EXPECT_EQ (reloaded.getSession().getPresets().getCurrentPresetName(), aName);
    EXPECT_TRUE (reloaded.getSession().getPresets().isModified());

    // A state saved again holds the same two slots.
    const auto again = savedState (reloaded);
    OlmaProcessor third;
    third.setStateInformation (again.getData(), (int) again.getSize());
    EXPECT_EQ (third.getSession().getShownSlot(), AbSlots::Slot::a);
    third.getSession().flipSlots();
    auto bNow = snapshot (third);
    bNow["match"] = b.at ("match");
    bNow["bypass"] = b.at ("bypass");
    EXPECT_EQ (bNow, b);
}

TEST_F (AbSlotsTest, DamagedSlotsFallBackToDefaults)
{
    // Values that are not numbers or not finite, unknown IDs and a missing slot element.
    const juce::String xml = "<ZIVOLMA preset=\"Default\" version=\"1.1.0\"><PARAM id=\"air\" value=\"60\"/>"
                             "<AB shown=\"A\"><SLOT name=\"B\" preset=\"X\"><VALUE id=\"air\" value=\"nan\"/>"
                             "<VALUE id=\"presence\" value=\"1e999\"/><VALUE id=\"silk\" value=\"12\" loaded=\"inf\"/>"
                             "<VALUE id=\"nope\" value=\"3\"/></SLOT></AB></ZIVOLMA>";
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "air"), 60);
    processor->getSession().flipSlots();
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "air"), 50) << "the default";
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "presence"), 40);
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "silk"), 12);
    EXPECT_EQ (processor->getSession().getPresets().getCurrentPresetName(), "X");
    EXPECT_FALSE (processor->getSession().getPresets().isModified()) << "a damaged loaded value counts as the slot's own";

    // A state with slots that are not there (older versions): A is shown, and B becomes a copy.
    const juce::String old = "<ZIVOLMA preset=\"Default\" version=\"1.0.0\"><PARAM id=\"air\" value=\"61\"/></ZIVOLMA>";
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (old), block);
    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (processor->getSession().getShownSlot(), AbSlots::Slot::a);
    processor->getSession().flipSlots();
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "air"), 61);
}

TEST_F (AbSlotsTest, UnnamedSettingsStayMarkedAsChangedInBothSlotsAfterAReload)
{
    // A user preset loaded and then deleted leaves the settings unnamed and changed ("Unsaved*"),
    // in the slot shown and, after a flip that copies them, in the other one too.
    auto& p = *processor;
    ASSERT_TRUE (p.getSession().getPresets().saveUserPreset ("Mine").wasOk());
    ASSERT_TRUE (p.getSession().getPresets().deleteUserPreset ("Mine").wasOk());
    p.getSession().flipSlots();
    const auto state = savedState (p);

    OlmaProcessor reloaded;
    reloaded.setStateInformation (state.getData(), (int) state.getSize());
    for (const auto slot : { AbSlots::Slot::b, AbSlots::Slot::a })
    {
        EXPECT_EQ (reloaded.getSession().getShownSlot(), slot);
        EXPECT_EQ (reloaded.getSession().getPresets().getCurrentPresetName(), "");
        EXPECT_TRUE (reloaded.getSession().getPresets().isModified()) << AbSlots::nameOf (slot);
        reloaded.getSession().flipSlots();
    }

    // A user preset's name in either slot comes back as that user preset (ticked in the menu, renamable).
    ASSERT_TRUE (p.getSession().getPresets().saveUserPreset ("Kept").wasOk());
    p.getSession().flipSlots();
    ASSERT_TRUE (p.getSession().getPresets().loadUserPreset (presetsFolder().getChildFile ("Kept.zivp")));
    const auto named = savedState (p);
    OlmaProcessor again;
    again.setStateInformation (named.getData(), (int) named.getSize());
    for (int flips = 0; flips < 2; ++flips)
    {
        EXPECT_EQ (again.getSession().getPresets().getCurrentPresetName(), "Kept");
        EXPECT_TRUE (again.getSession().getPresets().isCurrentPresetUserFile());
        EXPECT_FALSE (again.getSession().getPresets().isModified());
        again.getSession().flipSlots();
    }
}

TEST_F (AbSlotsTest, AStateSavedInTheMiddleOfAFlipOrUndoHoldsTheWholePair)
{
    // A host saves while a flip or an undo sets the parameters (here from the first change it
    // hears): the state holds the pair after the change, never B shown with A's values.
    auto& p = *processor;
    p.getSession().getPresets().applyFactoryPreset (1);
    const auto a = snapshot (p);
    p.getSession().flipSlots();
    p.getSession().getPresets().applyFactoryPreset (7);
    const auto b = snapshot (p);
    p.getSession().flipSlots();  // A shown, B kept

    struct SaveOnChange : juce::AudioProcessorListener
    {
        explicit SaveOnChange (OlmaProcessor& o) : owner (o) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
        {
            if (saved.getSize() == 0)
                owner.getStateInformation (saved);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        OlmaProcessor& owner;
        juce::MemoryBlock saved;
    };
    const auto shownAfter = [] (const juce::MemoryBlock& state)
    {
        OlmaProcessor reloaded;
        reloaded.setStateInformation (state.getData(), (int) state.getSize());
        const auto live = snapshot (reloaded);
        reloaded.getSession().flipSlots();
        return std::make_tuple (reloaded.getSession().getShownSlot() == AbSlots::Slot::a ? AbSlots::Slot::b : AbSlots::Slot::a, live, snapshot (reloaded));
    };

    for (const char* change : { "flip", "undo" })
    {
        SaveOnChange host (p);
        p.addListener (&host);
        if (juce::String (change) == "flip")
            p.getSession().flipSlots();  // to B
        else
            ASSERT_TRUE (p.getSession().getHistory().undo());  // the flip to B undone: A again
        p.removeListener (&host);
        ASSERT_GT (host.saved.getSize(), 0u) << change;
        const auto [shown, live, other] = shownAfter (host.saved);
        const bool bShown = juce::String (change) == "flip";
        EXPECT_EQ (shown, bShown ? AbSlots::Slot::b : AbSlots::Slot::a) << change;
        EXPECT_EQ (live, bShown ? b : a) << change;
        EXPECT_EQ (other, bShown ? a : b) << change;
    }
}
