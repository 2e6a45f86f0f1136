/*
 * Checks the built-in presets entry by entry against a fixed table, then checks what applying them
 * does to a live processor. Presets are addressed by index and applied through the processor's
 * session, and the parameters are read back in real units. A GestureCounter listens only around
 * the call under test, so the values set beforehand are not counted.
 */
#include "processor/OlmaProcessor.h"
#include "support/GestureCounter.h"
#include "support/ParameterSnapshot.h"
#include "support/TempDocuments.h"

namespace
{
using FactoryPresets = TempDocuments;
} // namespace

// The order is part of what is checked, because applyFactoryPreset takes an index: moving a row
// changes what 3, 7 and 9 mean in the tests below.
TEST_F (FactoryPresets, TableInProgramOrder)
{
    const auto presets = makeFactoryPresets();
    const char* names[] = { "Default", "Pop Shine", "Rap Crisp", "R&B Silk", "Podcast Clarity",
                            "Breathy Air", "Gentle Lift", "Wide Air", "Dark Mic Fix", "Parallel Sparkle" };
    // Rows follow names and columns follow ids. Row 7, Wide Air, reads presence 40, air 70, silk
    // 45, stereo 1, mix 100.
    const float values[10][5] = { { 40, 50, 40, 0, 100 }, { 55, 75, 45, 0, 100 }, { 65, 55, 55, 0, 100 },
                                  { 35, 60, 70, 0, 100 }, { 60, 30, 50, 0, 100 }, { 25, 85, 60, 0, 100 },
                                  { 20, 35, 30, 0, 100 }, { 40, 70, 45, 1, 100 }, { 70, 80, 50, 0, 100 },
                                  { 50, 100, 60, 0, 50 } };
    const char* ids[] = { "presence", "air", "silk", "stereo", "mix" };
    ASSERT_EQ (presets.size(), 10u);
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ (presets[i].name, names[i]);
        ASSERT_EQ (presets[i].values.size(), 5u);
        for (size_t v = 0; v < 5; ++v)
        {
            EXPECT_EQ (presets[i].values[v].first, ids[v]);
            EXPECT_EQ (presets[i].values[v].second, values[i][v]) << names[i] << " " << ids[v];
        }
    }
}

// No preset row lists clean, yet it is expected to go from 0 back to 1: a managed parameter that
// the preset leaves out returns to its default.
TEST_F (FactoryPresets, ApplyResetsManagedParametersAndKeepsBypassTrimListenAndMatch)
{
    OlmaProcessor processor;
    auto& state = processor.parameters;
    setReal (state, "presence", 77); setReal (state, "mix", 12); setReal (state, "clean", 0);
    setReal (state, "stereo", 1); setReal (state, "bypass", 1); setReal (state, "trim", -4.5f);
    setReal (state, "listen", 1); setReal (state, "match", 1);

    processor.getSession().getPresets().applyFactoryPreset (0);
    const std::map<juce::String, float> expected { { "presence", 40 }, { "air", 50 }, { "silk", 40 }, { "trim", -4.5f },
                                                   { "mix", 100 }, { "clean", 1 }, { "stereo", 0 }, { "bypass", 1 },
                                                   { "listen", 1 }, { "match", 1 } };
    EXPECT_EQ (snapshot (processor), expected);
    EXPECT_EQ (processor.getSession().getPresets().getCurrentPresetName(), "Default");

    // Preset 7 turns stereo on and preset 3 has 0 there, so nothing may carry over from the preset
    // applied before.
    processor.getSession().getPresets().applyFactoryPreset (7);
    EXPECT_EQ (getReal (state, "stereo"), 1.0f);
    processor.getSession().getPresets().applyFactoryPreset (3);
    EXPECT_EQ (getReal (state, "stereo"), 0.0f);
    EXPECT_EQ (getReal (state, "silk"), 70.0f);
    EXPECT_EQ (processor.getSession().getPresets().getCurrentPresetName(), "R&B Silk");
}

TEST_F (FactoryPresets, EachParameterGoesStraightToItsValueInOneGesture)
{
    OlmaProcessor processor;
    auto& state = processor.parameters;
    setReal (state, "mix", 12); setReal (state, "presence", 80); setReal (state, "clean", 0);
    GestureCounter counter;
    processor.addListener (&counter);
    processor.getSession().getPresets().applyFactoryPreset (9);  // Parallel Sparkle: mix 50, where the default is 100
    processor.removeListener (&counter);

    // The six settings once each; none passes through its default on the way (which the audio
    // thread could read for a block, gliding towards it first).
    EXPECT_EQ (counter.begins, 6);
    EXPECT_EQ (counter.ends, 6);
    // A detour through the default would leave two entries for mix, first 100 and then 50. The one
    // value heard must also be the final one, in the same normalised form as getValue().
    for (const auto& [index, values] : counter.values)
    {
        auto* p = processor.getParameters()[index];
        EXPECT_EQ (values.size(), 1u) << p->getName (64);
        EXPECT_EQ (values.back(), p->getValue()) << p->getName (64);
    }
    EXPECT_EQ (getReal (state, "mix"), 50.0f);
    EXPECT_EQ (getReal (state, "presence"), 50.0f);
    EXPECT_EQ (getReal (state, "clean"), 1.0f);
}

TEST_F (FactoryPresets, OutOfRangeIndexChangesNothing)
{
    OlmaProcessor processor;
    setReal (processor.parameters, "air", 3);
    ASSERT_TRUE (processor.getSession().getPresets().saveUserPreset ("Mine"));
    const auto before = snapshot (processor);
    GestureCounter counter;
    processor.addListener (&counter);
    // Valid indices run from 0 to 9, so 10 is the first one past the end.
    for (int index : { -1, 10, 1000 })
        processor.getSession().getPresets().applyFactoryPreset (index);
    processor.removeListener (&counter);
    EXPECT_EQ (snapshot (processor), before);
    // Silence is required too: setting a parameter again to the value it already has would pass
    // the snapshot but be counted here.
    EXPECT_EQ (counter.begins + counter.changes, 0);
    EXPECT_EQ (processor.getSession().getPresets().getCurrentPresetName(), "Mine");
}
