// What users have on disk outlives versions: every state and preset file a released version wrote
// (the fixtures, written by that version) loads to exactly what it saved, and the parameters' IDs
// and order, which hosts and files refer to, never change.
#include "processor/OlmaProcessor.h"
#include "parameters/Parameters.h"
#include "support/ParameterHost.h"
#include "support/ParameterSnapshot.h"
#include "support/ProcessorFixture.h"
#include "support/ReleasedParameters.h"

namespace
{
using SavedFormats = ProcessorFixture;

juce::File fixture (const juce::String& version, const juce::String& name)
{
    return juce::File (OLMA_FIXTURES_DIR).getChildFile (version).getChildFile (name);
}

// Presence, air, silk, trim, mix, clean, stereo, bypass.
using Values = std::array<float, 8>;
const char* const ids[] = { "presence", "air", "silk", "trim", "mix", "clean", "stereo", "bypass" };

void expectValues (OlmaProcessor& p, const Values& expected, const juce::String& what)
{
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ (getReal (p.parameters, ids[i]), expected[i]) << what << ": " << ids[i];
}
} // namespace

TEST_F (SavedFormats, TheParametersKeepTheirIdsNamesAndOrder)
{
    const auto& parameters = processor->getParameters();
    ASSERT_GE ((size_t) parameters.size(), std::size (releasedParameters));
    for (int i = 0; i < (int) std::size (releasedParameters); ++i)
    {
        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->paramID, releasedParameters[i].id) << i;
        EXPECT_EQ (p->getName (64), releasedParameters[i].name) << i;
        EXPECT_EQ (p->getVersionHint(), 1) << i;
    }
    for (size_t i = 0; i < std::size (ids); ++i)
        EXPECT_STREQ (ids[i], releasedParameters[i].id) << "the 1.0.0 parameters come first";
}

TEST_F (SavedFormats, StatesSavedByVersion100LoadAsSaved)
{
    struct Case
    {
        const char* file;
        const char* preset;
        Values values;
        bool modified;  // the saved values differ from the factory preset of that name
    };
    const Case cases[] = {
        { "state-default.bin", "Default", { 40, 50, 40, 0, 100, 1, 0, 0 }, false },
        { "state-factory-modified.bin", "R&B Silk", { 35, 60, 70, -2.5f, 100, 1, 0, 0 }, false },  // trim is no preset's
        { "state-user-preset-bypassed.bin", "Br\xc3\xbc" "cke & Air 1", { 17.3f, 88.8f, 3, 7.1f, 61.4f, 0, 1, 1 }, false },
        { "state-extremes.bin", "Default", { 100, 0, 100, -12, 0, 1, 0, 0 }, true },
    };
    for (const auto& c : cases)
    {
        juce::MemoryBlock state;
        ASSERT_TRUE (fixture ("1.0.0", c.file).loadFileAsData (state)) << c.file;
        // Into a processor that holds other values and another preset first.
        OlmaProcessor p;
        p.getSession().getPresets().applyFactoryPreset (9);
        setReal (p.parameters, "trim", 3.0f);
        setReal (p.parameters, "listen", 1.0f);
        setReal (p.parameters, "match", 1.0f);
        p.setStateInformation (state.getData(), (int) state.getSize());
        expectValues (p, c.values, c.file);
        EXPECT_EQ (p.getSession().getPresets().getCurrentPresetName(), juce::String (juce::CharPointer_UTF8 (c.preset))) << c.file;
        EXPECT_EQ (p.getSession().getPresets().isModified(), c.modified) << c.file;
        // 1.0.0 had neither: they are off, A is shown, and B will be a copy.
        EXPECT_EQ (getReal (p.parameters, "listen"), 0.0f) << c.file;
        EXPECT_EQ (getReal (p.parameters, "match"), 0.0f) << c.file;
        EXPECT_EQ (p.getSession().getShownSlot(), AbSlots::Slot::a) << c.file;
        const auto before = snapshot (p);
        p.getSession().flipSlots();
        EXPECT_EQ (snapshot (p), before) << c.file;
    }
}

TEST_F (SavedFormats, StatesSavedByVersion110LoadAsSaved)
{
    // B shown: "Podcast Clarity" with trim -3, Listen and Level Match on; A: "Pop Shine" with air 90.
    juce::MemoryBlock state;
    ASSERT_TRUE (fixture ("1.1.0", "state-ab-listen-match.bin").loadFileAsData (state));
    OlmaProcessor p;
    p.setStateInformation (state.getData(), (int) state.getSize());
    expectValues (p, { 60, 30, 50, -3, 100, 1, 0, 0 }, "B");
    EXPECT_EQ (getReal (p.parameters, "listen"), 1.0f);
    EXPECT_EQ (getReal (p.parameters, "match"), 1.0f);
    EXPECT_EQ (p.getSession().getPresets().getCurrentPresetName(), "Podcast Clarity");
    EXPECT_FALSE (p.getSession().getPresets().isModified());
    EXPECT_EQ (p.getSession().getShownSlot(), AbSlots::Slot::b);
    p.getSession().flipSlots();
    expectValues (p, { 55, 90, 45, 0, 100, 1, 0, 0 }, "A");
    EXPECT_EQ (p.getSession().getPresets().getCurrentPresetName(), "Pop Shine");
    EXPECT_TRUE (p.getSession().getPresets().isModified());
}

namespace
{
// Version 1.0.0's reading of a state, as it was: its eight parameters in a tree of the saved
// type, the saved XML read strictly and handed to the tree whole.
struct Version100Reader : ParameterHost
{
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        const auto percent = [] (const char* id, const char* name, float def) {
            return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (0, 100, 0.1f), def);
        };
        const auto onOff = [] (const char* id, const char* name, bool def) {
            return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, def);
        };
        l.add (percent ("presence", "Presence", 40), percent ("air", "Air", 50), percent ("silk", "Silk", 40),
               std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "trim", 1 }, "Trim", juce::NormalisableRange<float> (-12, 12, 0.1f), 0.0f),
               percent ("mix", "Mix", 100), onOff ("clean", "Clean Guard", true), onOff ("stereo", "Stereo Air", false),
               onOff ("bypass", "Bypass", false));
        return l;
    }
    Version100Reader() : ParameterHost (layout()) {}
    void setStateInformation (const void* data, int size) override
    {
        const auto xml = getXmlFromBinary (data, size);
        if (xml != nullptr && xml->hasTagName ("ZIVOLMA"))
            state.replaceState (juce::ValueTree::fromXml (*xml));
    }
};
} // namespace

TEST_F (SavedFormats, AVersion110StateKeepsTheEightParametersForVersion100)
{
    // Written by this version with every new field in use; read as 1.0.0 read it.
    auto& p = *processor;
    p.getSession().getPresets().applyFactoryPreset (3);
    setReal (p.parameters, "trim", -7.5f);
    setReal (p.parameters, "bypass", 1);
    p.getSession().flipSlots();
    setReal (p.parameters, "air", 12.5f);
    setReal (p.parameters, "listen", 1);
    setReal (p.parameters, "match", 1);
    juce::MemoryBlock state;
    p.getStateInformation (state);

    Version100Reader old;
    old.setStateInformation (state.getData(), (int) state.getSize());
    for (const auto* id : ids)
        EXPECT_FLOAT_EQ (old.state.getRawParameterValue (id)->load(), getReal (p.parameters, id)) << id;
}

TEST_F (SavedFormats, PresetFilesSavedByVersion100LoadAsSaved)
{
    // A preset file sets the preset's six parameters and leaves trim and bypass alone.
    struct Case
    {
        const char* name;
        Values values;
    };
    const Case cases[] = {
        { "Pop Shine Copy", { 55, 75, 45, -4, 100, 1, 0, 1 } },
        { "Wide Air", { 0, 100, 55.5f, -4, 42, 0, 1, 1 } },
        { "Br\xc3\xbc" "cke & Air 1", { 17.3f, 88.8f, 3, -4, 61.4f, 0, 1, 1 } },
    };
    ASSERT_TRUE (presetsFolder().createDirectory());
    for (const auto& c : cases)
    {
        const juce::String name (juce::CharPointer_UTF8 (c.name));
        const auto file = presetsFolder().getChildFile (name + ".zivp");
        ASSERT_TRUE (fixture ("1.0.0", name + ".zivp").copyFileTo (file)) << name;
        setReal (processor->parameters, "trim", -4.0f);
        setReal (processor->parameters, "bypass", 1.0f);
        ASSERT_TRUE (processor->getSession().getPresets().loadUserPreset (file)) << name;
        expectValues (*processor, c.values, name);
        EXPECT_EQ (processor->getSession().getPresets().getCurrentPresetName(), name);
    }
}
