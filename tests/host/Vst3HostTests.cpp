// Loads the built ZIV-OLMA.vst3 the way a host does, through the framework's VST3 hosting.
#include "support/HostedEditor.h"
#include "support/PluginUnderTest.h"
#include "support/ReleasedParameters.h"
#include "support/TempDocuments.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Scans the built bundle once for each test; a test then makes as many instances as it needs
// through load() and looks inside their saved state with pluginState().
struct Vst3Host : TempDocuments
{
    void SetUp() override
    {
        TempDocuments::SetUp();
        juce::OwnedArray<juce::PluginDescription> found;
        const auto bundle = pluginUnderTest ("OLMA_VST3_PATH", OLMA_VST3_PATH);
        format.findAllTypesForFile (found, bundle);
        // Fatal, because the next line takes found[0]. A fatal failure in SetUp also keeps the
        // test body from running, so no test sees an empty description.
        ASSERT_EQ (found.size(), 1) << bundle;
        // Copied by value: `found` owns the scanned descriptions and deletes them when SetUp
        // returns.
        description = *found[0];
    }

    // Returns null when the plug-in cannot be made, after recording the error text as a failure.
    // An ASSERT cannot be used in a function that returns a value, so each caller asserts the
    // pointer again before using it.
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // The value as the plug-in displays it, parsed back from the text: "40 %" gives 40, because
    // getFloatValue stops at the first character that is not part of the number.
    static float realValue (juce::AudioProcessorParameter& p)
    {
        // The plug-in writes negative values with the typographic minus sign, which getFloatValue
        // does not read. Without the replacement, a trim shown as −6.0 dB would come back as 0
        // instead of -6.
        const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
        return p.getText (p.getValue(), 32).replace (minus, "-").getFloatValue();
    }

    // The plug-in's own saved state inside the host's VST3 state container.
    static std::unique_ptr<juce::XmlElement> pluginState (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock hostState;
        instance.getStateInformation (hostState);
        // Two layers are opened here: the host's container is XML in the framework's binary
        // wrapping, and its IComponent element holds the plug-in's own block as base64 text, which
        // is wrapped XML again. Either layer can give null, so callers check the result.
        const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
            return nullptr;
        juce::MemoryBlock component;
        component.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText());
        return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
};

// A layout with exactly one input bus and one output bus.
juce::AudioProcessor::BusesLayout layout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}
} // namespace

TEST_F (Vst3Host, ScanFindsOneEqEffectByDorim)
{
    EXPECT_EQ (description.name, "ZIV-OLMA");
    EXPECT_EQ (description.manufacturerName, "DORIM");
    // Written out here and in StateRestoresValuesAndPresetName, so both must follow when the
    // plug-in's version is raised.
    EXPECT_EQ (description.version, "1.2.0");
    EXPECT_EQ (description.category, "Fx|EQ");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.pluginFormatName, "VST3");

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}

TEST_F (Vst3Host, ParametersAndProgramsInHostOrder)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    // The ten (the eight of 1.0.0, then Listen and Level Match since 1.1.0), then the framework's
    // program-change parameter (which hosts keep to their program list); no second "Bypass": the
    // plug-in's own carries the VST3 bypass flag.
    const auto& params = instance->getParameters();
    // Fatal, because the checks below index up to 10.
    ASSERT_EQ (params.size(), 11);
    EXPECT_EQ (params[10]->getName (64), "Program");
    ASSERT_NE (instance->getBypassParameter(), nullptr);
    EXPECT_EQ (instance->getBypassParameter(), params[7]);
    // The texts of the first five parameters at their defaults; the loop runs over ten, so it
    // compares these only while i < 5.
    const char* texts[] = { "40 %", "50 %", "40 %", "0.0 dB", "100 %" };
    for (int i = 0; i < 10; ++i)
    {
        const auto& released = releasedParameters[i];
        EXPECT_EQ (params[i]->getName (64), released.name) << i;
        // The parameter ID is not part of the plain AudioProcessorParameter interface, hence the
        // cast to the hosted kind.
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), released.vst3Id) << released.name;
        if (i < 5)
            EXPECT_EQ (params[i]->getCurrentValueAsText(), texts[i]) << i;
    }
    const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    // The normalised 0.25 is the same value that StateRestoresValuesAndPresetName sets, and reads
    // back there as -6.
    EXPECT_EQ (params[3]->getText (0.25f, 32), minus + "6.0 dB");

    EXPECT_EQ (instance->getNumPrograms(), 10);
    const char* programs[] = { "Default", "Pop Shine", "Rap Crisp", "R&B Silk", "Podcast Clarity",
                               "Breathy Air", "Gentle Lift", "Wide Air", "Dark Mic Fix", "Parallel Sparkle" };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (instance->getProgramName (i), programs[i]);
}

TEST_F (Vst3Host, AcceptsMonoAndStereoButNotMonoToStereo)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    using Set = juce::AudioChannelSet;
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
}

TEST_F (Vst3Host, ProcessesAudio)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // A fixed seed, so that the noise and the measured energies are the same on every run.
    juce::Random random (3);
    // Uniform noise between -0.5 and 0.5 has a mean square of 1/12, so the 40 x 2 x 512 = 40960
    // samples hold an input energy of about 3413, and the difference has to exceed about 171 (5
    // %).
    double inEnergy = 0, changed = 0;
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> input (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                input.setSample (ch, i, random.nextFloat() - 0.5f);
        // processBlock works in place, so the untouched input is kept in a buffer of its own for
        // the comparison.
        buffer.makeCopyOf (input);
        instance->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
                inEnergy += std::pow (input.getSample (ch, i), 2.0f);
                changed += std::pow (buffer.getSample (ch, i) - input.getSample (ch, i), 2.0f);
            }
    }
    // The default setting lifts the top of white noise audibly.
    EXPECT_GT (changed, 0.05 * inEnergy);
    instance->releaseResources();
}

TEST_F (Vst3Host, StateRestoresValuesAndPresetName)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    first->prepareToPlay (48000.0, 64);
    // The program comes before the trim: chosen afterwards, it would put its own trim over the one
    // set by hand.
    first->setCurrentProgram (7);  // "Wide Air"
    auto& params = first->getParameters();
    params[3]->setValueNotifyingHost (0.25f);  // trim −6 dB
    // A VST3 processor receives parameter changes with the audio: run one block.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    first->processBlock (buffer, midi);
    juce::MemoryBlock saved;
    // This is the whole host container, the form that setStateInformation takes; pluginState()
    // serves only to look inside it.
    first->getStateInformation (saved);
    const auto savedState = pluginState (*first);
    ASSERT_NE (savedState, nullptr);
    EXPECT_EQ (savedState->getStringAttribute ("preset"), "Wide Air");

    auto second = load();
    ASSERT_NE (second, nullptr);
    // The second instance is neither prepared nor given a block: the restored values must be
    // readable at once.
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    // "Wide Air": presence 40, air 70, silk 45, trim −6 (set by hand), mix 100, clean on, stereo on, bypass off.
    const float expected[] = { 40, 70, 45, -6, 100 };
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (realValue (*second->getParameters()[i]), expected[i]) << i;
    // Parameters 5, 6 and 7 in order: clean, stereo, bypass.
    const float switches[] = { 1, 1, 0 };
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ (second->getParameters()[i]->getValue(), switches[i - 5]) << i;
    const auto restored = pluginState (*second);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getStringAttribute ("preset"), "Wide Air");
    EXPECT_EQ (restored->getStringAttribute ("version"), "1.2.0");
}

TEST_F (Vst3Host, EveryProgramTheHostChoosesIsApplied)
{
    // Through the host's program list, in any order: "Default" after another program too.
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // The list covers going back to 0 from two different programs, choosing 3 twice in a row, and
    // the last program, 9.
    for (const int program : { 7, 0, 3, 3, 0, 9, 1 })
    {
        instance->setCurrentProgram (program);
        buffer.clear();
        // Silence will do: the block is there to carry the program choice to the processor before
        // its state is read.
        instance->processBlock (buffer, midi);
        const auto state = pluginState (*instance);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getStringAttribute ("preset"), instance->getProgramName (program)) << program;
        EXPECT_EQ (instance->getCurrentProgram(), program);
    }
    instance->releaseResources();
}

TEST_F (Vst3Host, EditorOpensAndCloses)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());
    {
        // The inner scope destroys the editor while the instance it belongs to still exists.
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_GT (editor->getWidth(), 0);
        juce::DocumentWindow window ("host", juce::Colours::black, 0);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        // The window does not own the editor, so it lets go of it before both are destroyed.
        window.clearContentComponent();
    }
    // Lets messages left over from closing run while the instance is still alive.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

TEST_F (Vst3Host, TheHostBypassCrossfadesToTheDryInput)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    // At 48 kHz, 480 samples are 10 ms, so 20 blocks last 200 ms.
    instance->prepareToPlay (48000.0, 480);
    juce::MidiBuffer midi;
    juce::Random random (5);
    // Plays fresh noise and returns two peak differences between output and input on the left
    // channel: the one in the first 48 samples (1 ms), and the one in the last block alone.
    const auto play = [&] (int blocks)
    {
        double worst = 0.0, first = 0.0;
        for (int block = 0; block < blocks; ++block)
        {
            juce::AudioBuffer<float> input (2, 480), buffer (2, 480);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 480; ++i)
                    input.setSample (ch, i, random.nextFloat() - 0.5f);
            buffer.makeCopyOf (input);
            instance->processBlock (buffer, midi);
            for (int i = 0; i < 480; ++i)
            {
                const double d = std::abs (buffer.getSample (0, i) - input.getSample (0, i));
                // Only the last block counts: of 20 blocks it is number 19, from 190 to 200 ms,
                // when a fade begun at the start should be over.
                worst = block == blocks - 1 ? juce::jmax (worst, d) : worst;
                first = block == 0 && i < 48 ? juce::jmax (first, d) : first;
            }
        }
        return std::pair { first, worst };
    };

    // The reference: how far the settled enhancement moves the signal before bypass is switched
    // on.
    const auto enhanced = play (20).second;
    // The change reaches the processor with the next block, which is the first one of the second
    // play(), so its first millisecond shows the start of the fade.
    instance->getBypassParameter()->setValueNotifyingHost (1.0f);
    const auto [fading, settled] = play (20);
    EXPECT_GT (fading, 0.2 * enhanced);   // the first millisecond still carries the enhancement: no hard switch
    EXPECT_LT (settled, 1e-4);            // 190 ms later the output is the input
}


TEST_F (Vst3Host, TheEditorTakesTheContentScaleTheHostHandsIt)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    expectTheEditorTakesTheHostsScale (*instance, documents, juce::File (OLMA_REVIEW_DIR).getChildFile ("vst3-host-scale-1.5.png"));
}
