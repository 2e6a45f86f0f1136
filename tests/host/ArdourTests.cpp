// A real host keeps what users saved: Debian's Ardour 7, headless, loads a session saved with
// version 1.0.0 (tests/fixtures/1.0.0/ardour-session: the LV2 plug-in with "Pop Shine", the VST3
// with "Parallel Sparkle" and Trim turned to −6 dB) into the plug-ins built now, and saves it again:
// the state each plug-in then reports is the state it was saved with.
#include "support/TempDocuments.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
struct Ardour : TempDocuments
{
    void SetUp() override
    {
        TempDocuments::SetUp();
        for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
            if (juce::File::isAbsolutePath (folder) && juce::File (folder).getChildFile ("ardour7-lua").existsAsFile())
                lua = juce::File (folder).getChildFile ("ardour7-lua");
    }

    // Runs a program with extra environment settings, and returns its exit code and output.
    static std::pair<int, juce::String> run (const juce::StringArray& command, const juce::StringPairArray& environment)
    {
        juce::StringArray withEnvironment { "env" };
        for (const auto& key : environment.getAllKeys())
            withEnvironment.add (key + "=" + environment[key]);
        withEnvironment.addArray (command);
        juce::ChildProcess process;
        if (! process.start (withEnvironment))
            return { -1, "could not start " + command[0] };
        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        return { (int) process.getExitCode(), output };
    }

    // The plug-in's own saved state (the "VC2!" block) inside a host's state bytes.
    static std::unique_ptr<juce::XmlElement> pluginState (const juce::MemoryBlock& bytes)
    {
        const auto* data = static_cast<const char*> (bytes.getData());
        for (size_t i = 0; i + 4 <= bytes.getSize(); ++i)
            if (std::memcmp (data + i, "VC2!", 4) == 0)
                return juce::AudioProcessor::getXmlFromBinary (data + i, (int) (bytes.getSize() - i));
        return nullptr;
    }

    static void expectState (const juce::XmlElement* state, const char* preset, std::map<juce::String, double> values,
                             const char* what)
    {
        ASSERT_NE (state, nullptr) << what;
        EXPECT_EQ (state->getStringAttribute ("preset"), preset) << what;
        for (const auto& [id, value] : values)
        {
            const auto* param = state->getChildByAttribute ("id", id);
            ASSERT_NE (param, nullptr) << what << ": " << id;
            EXPECT_DOUBLE_EQ (param->getDoubleAttribute ("value"), value) << what << ": " << id;
        }
    }

    juce::File lua;
};
} // namespace

TEST_F (Ardour, ASession100SavedReloadsIntoTheseBuilds)
{
    const juce::File scanner ("/usr/lib/ardour7/ardour-vst3-scanner");
    if (! lua.existsAsFile() || ! scanner.existsAsFile())
        GTEST_SKIP() << "no Ardour 7 here (Debian's ardour)";

    // A home of its own: the built VST3 in ~/.vst3, indexed as Ardour indexes it.
    const auto home = documents.getChildFile ("home");
    ASSERT_TRUE (home.getChildFile (".vst3").createDirectory());
    ASSERT_TRUE (juce::File (OLMA_VST3_PATH).createSymbolicLink (home.getChildFile (".vst3/ZIV-OLMA.vst3"), true));
    juce::StringPairArray environment;
    environment.set ("HOME", home.getFullPathName());
    environment.set ("LV2_PATH", OLMA_LV2_FOLDER);
    environment.set ("LD_LIBRARY_PATH", scanner.getParentDirectory().getFullPathName());
    const auto scan = run ({ scanner.getFullPathName(), "-f", home.getChildFile (".vst3/ZIV-OLMA.vst3").getFullPathName() }, environment);
    ASSERT_EQ (scan.first, 0) << scan.second;

    const auto session = documents.getChildFile ("session");
    ASSERT_TRUE (juce::File (OLMA_FIXTURES_DIR "/1.0.0/ardour-session").copyDirectoryTo (session));
    environment.set ("SESSION_DIR", session.getFullPathName());
    environment.set ("SESSION_NAME", "fixture");
    const auto reload = run ({ lua.getFullPathName(), OLMA_ARDOUR_SCRIPTS "/reload.lua" }, environment);
    ASSERT_EQ (reload.first, 0) << reload.second;
    EXPECT_TRUE (reload.second.contains ("plugin Voice urn:dorim:ziv-olma")) << reload.second;
    EXPECT_TRUE (reload.second.contains ("plugin Voice ABCDEF019182FAEB44524D4E5A564F4C")) << reload.second;

    const auto saved = juce::XmlDocument::parse (session.getChildFile ("fixture.ardour"));
    ASSERT_NE (saved, nullptr);
    const juce::XmlElement *lv2 = nullptr, *vst3 = nullptr;
    for (auto* route : saved->getChildByName ("Routes")->getChildIterator())
        for (auto* processor : route->getChildWithTagNameIterator ("Processor"))
        {
            if (processor->getStringAttribute ("type") == "lv2")
                lv2 = processor;
            if (processor->getStringAttribute ("type") == "vst3")
                vst3 = processor;
        }
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3, nullptr);

    // The VST3: its chunk, as the plug-in gave it on saving.
    juce::MemoryOutputStream chunk;
    ASSERT_TRUE (juce::Base64::convertFromBase64 (chunk, vst3->getChildByName ("vst3")->getChildByName ("chunk")->getAllSubText().trim()));
    expectState (pluginState (chunk.getMemoryBlock()).get(), "Parallel Sparkle",
                 { { "presence", 50 }, { "air", 100 }, { "silk", 60 }, { "mix", 50 }, { "trim", -6 }, { "clean", 1 }, { "stereo", 0 }, { "bypass", 0 } },
                 "VST3");

    // The LV2: the state Ardour stored for it, which holds the plug-in's own as a string.
    const auto stateFolder = session.getChildFile ("plugins").getChildFile (lv2->getStringAttribute ("id"))
                                 .getChildFile (lv2->getChildByName ("lv2")->getStringAttribute ("state-dir"));
    const auto ttl = stateFolder.getChildFile ("state.ttl").loadFileAsString();
    const auto encoded = ttl.fromFirstOccurrenceOf ("StateString>", false, false).fromFirstOccurrenceOf ("\"", false, false)
                            .upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (encoded)) << ttl;
    expectState (pluginState (state).get(), "Pop Shine",
                 { { "presence", 55 }, { "air", 75 }, { "silk", 45 }, { "mix", 100 }, { "trim", 0 }, { "clean", 1 }, { "stereo", 0 }, { "bypass", 0 } },
                 "LV2");
}
