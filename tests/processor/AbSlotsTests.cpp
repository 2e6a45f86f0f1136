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
    p.presetManager.applyFactoryPreset (1);
    setReal (p.parameters, "air", 90);  // A: Pop Shine, changed
    setReal (p.parameters, "listen", 1);
    const auto a = snapshot (p);

    GestureCounter host;
    p.addListener (&host);
    p.abSlots.flip();
    EXPECT_EQ (p.abSlots.getShown(), AbSlots::Slot::b);
    EXPECT_EQ (snapshot (p), a) << "B starts as a copy of A";
    EXPECT_EQ (host.begun, 0) << "nothing changed, nothing for the host to record";

    p.presetManager.applyFactoryPreset (4);  // into B, the slot shown
    setReal (p.parameters, "trim", -3);
    const auto b = snapshot (p);
    const auto bName = p.presetManager.currentPresetName;
    EXPECT_FALSE (p.presetManager.isModified());

    p.abSlots.flip();
    EXPECT_EQ (p.abSlots.getShown(), AbSlots::Slot::a);
    EXPECT_EQ (snapshot (p), a);
    EXPECT_EQ (p.presetManager.currentPresetName, "Pop Shine");
    EXPECT_TRUE (p.presetManager.isModified()) << "A's modified mark comes back";
    EXPECT_GT (host.begun, 0);
    EXPECT_EQ (host.begun, host.ended);
    p.removeListener (&host);

    // Listen is a way of hearing, not a setting: a flip leaves it as it is.
    setReal (p.parameters, "listen", 0);
    p.abSlots.flip();
    EXPECT_EQ (getReal (p.parameters, "listen"), 0.0f);
    EXPECT_EQ (p.presetManager.currentPresetName, bName);
    auto bNow = snapshot (p);
    bNow["listen"] = b.at ("listen");
    EXPECT_EQ (bNow, b);

    // One step each, named for what it did.
    EXPECT_EQ (p.history.getUndoDescription(), "A/B");
    ASSERT_TRUE (p.history.undo());
    EXPECT_EQ (p.abSlots.getShown(), AbSlots::Slot::a);
    EXPECT_EQ (p.presetManager.currentPresetName, "Pop Shine");
    EXPECT_FLOAT_EQ (getReal (p.parameters, "air"), 90);
    ASSERT_TRUE (p.history.redo());
    EXPECT_EQ (p.abSlots.getShown(), AbSlots::Slot::b);
    EXPECT_EQ (p.presetManager.currentPresetName, bName);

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
        p.abSlots.flip();
        EXPECT_EQ (getReal (p.parameters, "bypass"), 1.0f);
    }
    p.removeListener (&bypassWatch);
    EXPECT_EQ (bypassWatch.changed, 0);
}

TEST_F (AbSlotsTest, CopyPutsTheShownSettingsIntoTheOtherSlot)
{
    auto& p = *processor;
    p.abSlots.flip();                          // B shown
    p.presetManager.applyFactoryPreset (6);
    const auto b = snapshot (p);
    p.abSlots.flip();                          // A shown: defaults
    EXPECT_NE (snapshot (p), b);

    p.abSlots.copyShownToOther();
    EXPECT_EQ (p.history.getUndoDescription(), "Copy A to B");
    const auto a = snapshot (p);
    p.abSlots.flip();
    EXPECT_EQ (snapshot (p), a);
    EXPECT_EQ (p.presetManager.currentPresetName, "Default") << "B is now A's copy";

    // Undo the flip and the copy: B holds its own settings again.
    ASSERT_TRUE (p.history.undo());
    ASSERT_TRUE (p.history.undo());
    p.abSlots.flip();
    EXPECT_EQ (snapshot (p), b);
}

TEST_F (AbSlotsTest, BothSlotsComeBackOnReloadWithTheOneShown)
{
    auto& p = *processor;
    p.presetManager.applyFactoryPreset (2);
    setReal (p.parameters, "presence", 12.3f);  // A: changed
    const auto a = snapshot (p);
    const auto aName = p.presetManager.currentPresetName;
    p.abSlots.flip();
    p.presetManager.applyFactoryPreset (8);
    setReal (p.parameters, "bypass", 1);
    setReal (p.parameters, "match", 1);
    const auto b = snapshot (p);
    const auto state = savedState (p);

    OlmaProcessor reloaded;
    reloaded.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (reloaded.abSlots.getShown(), AbSlots::Slot::b);
    EXPECT_EQ (snapshot (reloaded), b);
    reloaded.abSlots.flip();
    auto aNow = snapshot (reloaded);
    // Bypass and Level Match are ways of hearing, not settings: a flip leaves them as they are.
    for (const char* hearing : { "match", "bypass" })
    {
        EXPECT_EQ (aNow.at (hearing), 1.0f) << hearing << " is not in a slot";
        aNow[hearing] = a.at (hearing);
    }
    EXPECT_EQ (aNow, a);
    EXPECT_EQ (reloaded.presetManager.currentPresetName, aName);
    EXPECT_TRUE (reloaded.presetManager.isModified());

    // A state saved again holds the same two slots.
    const auto again = savedState (reloaded);
    OlmaProcessor third;
    third.setStateInformation (again.getData(), (int) again.getSize());
    EXPECT_EQ (third.abSlots.getShown(), AbSlots::Slot::a);
    third.abSlots.flip();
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
    processor->abSlots.flip();
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "air"), 50) << "the default";
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "presence"), 40);
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "silk"), 12);
    EXPECT_EQ (processor->presetManager.currentPresetName, "X");
    EXPECT_FALSE (processor->presetManager.isModified()) << "a damaged loaded value counts as the slot's own";

    // A state with slots that are not there (older versions): A is shown, and B becomes a copy.
    const juce::String old = "<ZIVOLMA preset=\"Default\" version=\"1.0.0\"><PARAM id=\"air\" value=\"61\"/></ZIVOLMA>";
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (old), block);
    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (processor->abSlots.getShown(), AbSlots::Slot::a);
    processor->abSlots.flip();
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "air"), 61);
}

TEST_F (AbSlotsTest, UnnamedSettingsStayMarkedAsChangedInBothSlotsAfterAReload)
{
    // A user preset loaded and then deleted leaves the settings unnamed and changed ("Unsaved*"),
    // in the slot shown and, after a flip that copies them, in the other one too.
    auto& p = *processor;
    ASSERT_TRUE (p.presetManager.saveUserPreset ("Mine").wasOk());
    ASSERT_TRUE (p.presetManager.deleteUserPreset ("Mine").wasOk());
    p.abSlots.flip();
    const auto state = savedState (p);

    OlmaProcessor reloaded;
    reloaded.setStateInformation (state.getData(), (int) state.getSize());
    for (const auto slot : { AbSlots::Slot::b, AbSlots::Slot::a })
    {
        EXPECT_EQ (reloaded.abSlots.getShown(), slot);
        EXPECT_EQ (reloaded.presetManager.currentPresetName, "");
        EXPECT_TRUE (reloaded.presetManager.isModified()) << AbSlots::nameOf (slot);
        reloaded.abSlots.flip();
    }

    // A user preset's name in either slot comes back as that user preset (ticked in the menu, renamable).
    ASSERT_TRUE (p.presetManager.saveUserPreset ("Kept").wasOk());
    p.abSlots.flip();
    ASSERT_TRUE (p.presetManager.loadUserPreset (presetsFolder().getChildFile ("Kept.zivp")));
    const auto named = savedState (p);
    OlmaProcessor again;
    again.setStateInformation (named.getData(), (int) named.getSize());
    for (int flips = 0; flips < 2; ++flips)
    {
        EXPECT_EQ (again.presetManager.currentPresetName, "Kept");
        EXPECT_TRUE (again.presetManager.isCurrentPresetUserFile());
        EXPECT_FALSE (again.presetManager.isModified());
        again.abSlots.flip();
    }
}

TEST_F (AbSlotsTest, AStateSavedInTheMiddleOfAFlipOrUndoHoldsTheWholePair)
{
    // A host saves while a flip or an undo sets the parameters (here from the first change it
    // hears): the state holds the pair after the change, never B shown with A's values.
    auto& p = *processor;
    p.presetManager.applyFactoryPreset (1);
    const auto a = snapshot (p);
    p.abSlots.flip();
    p.presetManager.applyFactoryPreset (7);
    const auto b = snapshot (p);
    p.abSlots.flip();  // A shown, B kept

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
        reloaded.abSlots.flip();
        return std::make_tuple (reloaded.abSlots.getShown() == AbSlots::Slot::a ? AbSlots::Slot::b : AbSlots::Slot::a, live, snapshot (reloaded));
    };

    for (const char* change : { "flip", "undo" })
    {
        SaveOnChange host (p);
        p.addListener (&host);
        if (juce::String (change) == "flip")
            p.abSlots.flip();  // to B
        else
            ASSERT_TRUE (p.history.undo());  // the flip to B undone: A again
        p.removeListener (&host);
        ASSERT_GT (host.saved.getSize(), 0u) << change;
        const auto [shown, live, other] = shownAfter (host.saved);
        const bool bShown = juce::String (change) == "flip";
        EXPECT_EQ (shown, bShown ? AbSlots::Slot::b : AbSlots::Slot::a) << change;
        EXPECT_EQ (live, bShown ? b : a) << change;
        EXPECT_EQ (other, bShown ? a : b) << change;
    }
}
