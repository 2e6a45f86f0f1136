// Loads the built ZIV-OLMA.lv2 the way an LV2 host does, through the framework's LV2 hosting
// (lilv underneath): parameters as the bundle describes them, audio equal to the renderer's.
#include "support/HostedEditor.h"
#include "support/RenderedByTheRenderer.h"
#include "support/PluginUnderTest.h"
#include "support/TempDocuments.h"

#include "DemoVoice.h"
#include "support/FrameworkCompat.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// SetUp finds the bundle's one plug-in and keeps its description; load then makes as many separate
// instances from it as a test needs.
struct Lv2Host : TempDocuments
{
    void SetUp() override
    {
        TempDocuments::SetUp();
        // LV2 plug-ins are identified by URI and not by file path, so the search returns URIs, and
        // the next call takes one where other formats take a file. The two false arguments turn
        // off the recursive search and plug-ins that need asynchronous creation.
        const auto found = format.searchPathsForPlugins (juce::FileSearchPath (pluginUnderTest ("OLMA_LV2_FOLDER", OLMA_LV2_FOLDER)), false, false);
        ASSERT_TRUE (found.contains (OLMA_LV2_URI)) << found.joinIntoString (", ");
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, OLMA_LV2_URI);
        ASSERT_EQ (descriptions.size(), 1);
        // Copied, because the array owns the description and deletes it when SetUp ends.
        description = *descriptions[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, rate, blockSize, error);
        // A fatal assertion cannot be used in a function that returns a value, so this records the
        // error and still returns null. Callers have to assert on the result before using it.
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // The plug-in's parameter of that name (not the host's own bypass).
    static juce::AudioProcessorParameter* find (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (64) == name && p != instance.getBypassParameter())
                return p;
        return nullptr;
    }

    // The plug-in's parameters as the bundle should describe them: name, range and default.
    struct Range
    {
        const char* name;
        // In the units the user sees, percent or dB, and not the 0 to 1 of the framework's
        // parameters.
        float minimum, maximum, defaultValue;
    };
    // setReal scales with this same table, so a wrong range here would also send wrong values in
    // the render test.
    static constexpr Range ranges[] = {
        { "Presence", 0, 100, 40 }, { "Air", 0, 100, 50 }, { "Silk", 0, 100, 40 }, { "Trim", -12, 12, 0 },
        { "Mix", 0, 100, 100 }, { "Clean Guard", 0, 1, 1 }, { "Stereo Air", 0, 1, 0 }, { "Bypass", 0, 1, 0 },
        { "Listen", 0, 1, 0 }, { "Level Match", 0, 1, 0 },
    };

    // Sets a parameter by its real value, as an LV2 host's patch:Set does.
    static void setReal (juce::AudioPluginInstance& instance, const char* name, float value)
    {
        // The framework wants 0 to 1, so the value is scaled by its range: Trim at −4.5 becomes
        // (−4.5 + 12) / 24 = 0.3125. Success returns from inside the loop; the failure below is
        // reached only if the table or the plug-in lacks the name.
        for (const auto& r : ranges)
            if (juce::String (r.name) == name)
                if (auto* p = find (instance, name))
                    return p->setValueNotifyingHost ((value - r.minimum) / (r.maximum - r.minimum));
        ADD_FAILURE() << "no parameter " << name;
    }

    // Used to create and prepare the instance and as the step of the render loop, so no block is
    // longer than the plug-in was told to expect.
    static constexpr int blockSize = 512;
    // The instances are locals of the tests, so they are gone before the fixture destroys the
    // format that made them.
    juce::LV2PluginFormat format;
    juce::PluginDescription description;
};
} // namespace

TEST_F (Lv2Host, FoundAsOneEffectByDorim)
{
    EXPECT_EQ (description.name, "ZIV-OLMA");
    EXPECT_EQ (description.manufacturerName, "DORIM");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_F (Lv2Host, TheParametersWithTheirNamesRangesAndDefaults)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    // The host's own bypass (the lv2:enabled port) stands beside the plug-in's ten parameters
    // and drives the plug-in's "Bypass".
    ASSERT_NE (instance->getBypassParameter(), nullptr);
    juce::StringArray names;
    for (auto* p : instance->getParameters())
        if (p != instance->getBypassParameter())
            names.add (p->getName (64));
    // Sorted, so the test fixes which parameters exist but not the order in which the bundle lists
    // them.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "Air,Bypass,Clean Guard,Level Match,Listen,Mix,Presence,Silk,Stereo Air,Trim");

    for (const auto& r : ranges)
    {
        auto* p = find (*instance, r.name);
        ASSERT_NE (p, nullptr) << r.name;
        // The texts at 0 and 1 are the ends of the range in real units; getFloatValue reads the
        // number at the start of the text.
        EXPECT_FLOAT_EQ (p->getText (0.0f, 32).getFloatValue(), r.minimum) << r.name;
        EXPECT_FLOAT_EQ (p->getText (1.0f, 32).getFloatValue(), r.maximum) << r.name;
        EXPECT_FLOAT_EQ (p->getText (p->getDefaultValue(), 32).getFloatValue(), r.defaultValue) << r.name;
        // The default once more, as a 0 to 1 value: for Trim (0 + 12) / 24 = 0.5. The small
        // tolerance allows for float rounding of values such as 0.4.
        EXPECT_NEAR (p->getDefaultValue(), (r.defaultValue - r.minimum) / (r.maximum - r.minimum), 1e-6) << r.name;
    }
}

TEST_F (Lv2Host, RendersWhatTheOfflineRendererRenders)
{
    // A stereo demo voice with pauses, so the guard, the detector and the side shelf all work.
    const auto voice = makeDemoVoice (48000.0, 4.0, 2, 5);

    struct Setting
    {
        // Each setting is written twice, as the renderer's arguments and as the plug-in's values.
        // The two must describe the same sound, or the comparison fails for no fault of the
        // plug-in.
        const char* name;
        juce::StringArray renderArgs;
        std::vector<std::pair<const char*, float>> lv2Values;  // parameter name, real value
    };
    const Setting settings[] = {
        { "defaults", {}, {} },
        { "Wide Air, trim and mix",
          { "--set", "presence=65", "--set", "air=90", "--set", "silk=20", "--set", "stereo=1", "--set", "trim=-4.5",
            "--set", "mix=80", "--set", "clean=0" },
          { { "Presence", 65 }, { "Air", 90 }, { "Silk", 20 }, { "Stereo Air", 1 }, { "Trim", -4.5f }, { "Mix", 80 },
            { "Clean Guard", 0 } } },
    };

    for (const auto& setting : settings)
    {
        const auto expected = renderedByTheRenderer (voice, 48000.0, documents, setting.renderArgs);
        // The loop below reads expected at every position of the voice, so a shorter render has to
        // stop the test here.
        ASSERT_EQ (expected.getNumSamples(), voice.getNumSamples()) << setting.name;

        auto instance = load();
        ASSERT_NE (instance, nullptr);
        // Set before the first block, because the comparison starts at sample 0.
        for (const auto& [name, value] : setting.lv2Values)
            setReal (*instance, name, value);
        instance->prepareToPlay (48000.0, blockSize);

        double worst = 0.0;
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < voice.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, voice.getNumSamples() - start);
            // The last block may be shorter. The final true keeps the memory already allocated,
            // and the old samples need no clearing since the copy overwrites them all.
            block.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, voice, ch, start, n);
            // Works in place: the block holds the input before the call and the output after it.
            instance->processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    worst = juce::jmax (worst, (double) std::abs (block.getSample (ch, i) - expected.getSample (ch, start + i)));
        }
        instance->releaseResources();
        // The largest difference over both channels and all blocks; 1e-6 of full scale is −120 dB.
        EXPECT_LT (worst, 1e-6) << setting.name;
    }
}

TEST_F (Lv2Host, TheEditorTakesTheScaleFactorTheHostHandsIt)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    // The instance is handed over without prepareToPlay: this test is about the editor and plays
    // no audio itself.
    expectTheEditorTakesTheHostsScale (*instance, documents, juce::File (OLMA_REVIEW_DIR).getChildFile ("lv2-host-scale-1.5.png"));
}
