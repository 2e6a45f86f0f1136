/*
 * Drives a processor through the calls a host makes: saving and restoring state, choosing
 * programs, offering bus layouts and sending audio blocks. Each test builds its own processor, so
 * no settings pass from one test to the next. The state tests turn XML text into the binary form a
 * host stores, hand it to setStateInformation and compare snapshots of the parameters or the
 * preset name. The audio tests set parameters, prepare, process in place and compare samples with
 * the input, a known gain or an engine run alongside.
 */
#include "processor/OlmaProcessor.h"
#include "support/ParameterSnapshot.h"
#include "support/TempDocuments.h"

#include "engine/Signals.h"

namespace
{
using Processor = TempDocuments;

// Saves the processor anew on every call, so the XML shows its values now, not those of a block
// taken earlier. The result is null when the block does not decode, so callers assert on it before
// reading.
std::unique_ptr<juce::XmlElement> savedXml (OlmaProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// The text must be well-formed: parseXML returns null for anything else, and the result is
// dereferenced here. Text that does not parse has to be packed by hand, as
// MalformedStateTextIsIgnored does.
juce::MemoryBlock stateBlob (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

void restore (OlmaProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace

TEST_F (Processor, FreshStateHasTheTreeThePresetAndTheVersion)
{
    OlmaProcessor p;
    juce::MemoryBlock block;
    p.getStateInformation (block);
    // The binary form opens with a four-byte magic and a four-byte length, so more than 8 bytes
    // means there is text too. It also makes the four-byte read below valid.
    ASSERT_GT (block.getSize(), 8u);
    EXPECT_EQ (juce::String ((const char*) block.getData(), 4), "VC2!");

    const auto xml = savedXml (p);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ZIVOLMA");
    // Attributes are checked by position, so a change in the order they are written fails here
    // even when both values are right.
    EXPECT_EQ (xml->getAttributeName (0), "preset");
    EXPECT_EQ (xml->getAttributeValue (0), "Default");
    EXPECT_EQ (xml->getAttributeName (1), "version");
    EXPECT_EQ (xml->getAttributeValue (1), "1.2.0");
    // Counts only direct children tagged PARAM: eight parameters from 1.0.0 plus Listen and Level
    // Match make 10. The AB element sits beside them under its own tag and does not add to the
    // count.
    int params = 0;
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        params += child != nullptr ? 1 : 0;
    EXPECT_EQ (params, 10);
    ASSERT_NE (xml->getChildByName ("AB"), nullptr);
    EXPECT_EQ (xml->getChildByName ("AB")->getStringAttribute ("shown"), "A");
    EXPECT_EQ (xml->getChildByAttribute ("id", "presence")->getDoubleAttribute ("value"), 40.0);
}

TEST_F (Processor, StateRoundTripsValuesAndPresetName)
{
    OlmaProcessor source;
    source.getSession().getPresets().applyFactoryPreset (7);
    // Trim and Bypass belong to no preset, so only the saved values can carry them over. A restore
    // that merely applied the named preset again would fail here.
    setReal (source.parameters, "trim", -2.5f);
    setReal (source.parameters, "bypass", 1);
    juce::MemoryBlock block;
    source.getStateInformation (block);

    OlmaProcessor target;
    restore (target, block);
    EXPECT_EQ (snapshot (target), snapshot (source));
    EXPECT_EQ (target.getSession().getPresets().getCurrentPresetName(), "Wide Air");
}

TEST_F (Processor, ForeignOrBrokenStateChangesNothing)
{
    OlmaProcessor p;
    setReal (p.parameters, "air", 12);
    // Gives the settings a name that is neither the default nor the "X" in the blocks below, so a
    // reset and a wrongly accepted state would both show.
    ASSERT_TRUE (p.getSession().getPresets().saveUserPreset ("Mine"));
    const auto before = snapshot (p);

    auto valid = stateBlob ("<ZIVOLMA preset=\"X\"><PARAM id=\"air\" value=\"90\"/></ZIVOLMA>");
    // Differs from the valid block in its first byte alone, so nothing but the magic can be the
    // reason it is refused.
    juce::MemoryBlock badMagic (valid);
    static_cast<char*> (badMagic.getData())[0] = 'X';
    // The cases fail at different depths: a wrong root tag, no bytes, a magic without a length, a
    // length of zero, a wrong magic, and a full header followed by only "<ZIV" (12 bytes less the
    // 8 of the header).
    const juce::MemoryBlock cases[] = {
        stateBlob ("<OTHERPLUGIN preset=\"X\"><PARAM id=\"air\" value=\"90\"/></OTHERPLUGIN>"),
        juce::MemoryBlock(),
        juce::MemoryBlock ("VC2!", 4),
        juce::MemoryBlock ("VC2!\0\0\0\0\0\0", 10),
        badMagic,
        juce::MemoryBlock (valid.getData(), 12),   // truncated text
        juce::MemoryBlock ("<ZIVOLMA/>", 10),       // plain text, not the binary form
    };
    // One processor takes all the blocks in turn, so a change let in by one case also shows in
    // those after it.
    for (const auto& block : cases)
    {
        restore (p, block);
        EXPECT_EQ (snapshot (p), before);
        EXPECT_EQ (p.getSession().getPresets().getCurrentPresetName(), "Mine");
    }
    p.setStateInformation (nullptr, 0);
    EXPECT_EQ (snapshot (p), before);
}

TEST_F (Processor, RestoredPresetNameIsTakenAsItIs)
{
    OlmaProcessor p;
    restore (p, stateBlob ("<ZIVOLMA preset=\"Gone For Good\" version=\"1.0.0\"/>"));
    EXPECT_EQ (p.getSession().getPresets().getCurrentPresetName(), "Gone For Good");
    // The same processor still holds "Gone For Good", so "Default" here proves that a missing
    // preset attribute resets the name instead of keeping the last one.
    restore (p, stateBlob ("<ZIVOLMA version=\"1.0.0\"/>"));
    EXPECT_EQ (p.getSession().getPresets().getCurrentPresetName(), "Default");
}

TEST_F (Processor, NonFiniteOrHugeSavedValuesNeverReachTheEngine)
{
    OlmaProcessor p;
    // Three kinds of bad input: values that are not finite, finite ones far out of range, and an
    // ID no parameter has. The out-of-range ones are clamped to the nearer end: silk 1e30 becomes
    // 100 and mix -1e30 becomes 0.
    restore (p, stateBlob ("<ZIVOLMA preset=\"x\" version=\"2.0.0\" extra=\"1\">"
                           "<PARAM id=\"presence\" value=\"nan\"/><PARAM id=\"air\" value=\"inf\"/>"
                           "<PARAM id=\"silk\" value=\"1e30\"/><PARAM id=\"trim\" value=\"-inf\"/>"
                           "<PARAM id=\"mix\" value=\"-1e30\"/><PARAM id=\"future\" value=\"3\"/></ZIVOLMA>"));
    for (const auto& [id, value] : snapshot (p))
    {
        auto* param = p.parameters.getParameter (id);
        EXPECT_TRUE (std::isfinite (value)) << id;
        EXPECT_GE (value, param->getNormalisableRange().start) << id;
        EXPECT_LE (value, param->getNormalisableRange().end) << id;
        EXPECT_TRUE (std::isfinite (getReal (p.parameters, id))) << id;
    }
    EXPECT_EQ (getReal (p.parameters, "silk"), 100.0f);
    EXPECT_EQ (getReal (p.parameters, "mix"), 0.0f);

    // Runs audio with the restored values as well, since a NaN that slipped past the parameters
    // would spread through the arithmetic into the output.
    p.prepareToPlay (48000, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (ch, i, std::sin (0.1f * (float) i));
    p.processBlock (buffer, midi);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
}

TEST_F (Processor, ProgramsAreTheFactoryPresets)
{
    OlmaProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 10);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getProgramName (3), "R&B Silk");
    EXPECT_EQ (p.getProgramName (9), "Parallel Sparkle");
    EXPECT_EQ (p.getProgramName (-1), "");
    EXPECT_EQ (p.getProgramName (10), "");
    p.setCurrentProgram (5);
    EXPECT_EQ (p.getCurrentProgram(), 5);  // a host applies a program only when it differs from this
    EXPECT_EQ (p.getSession().getPresets().getCurrentPresetName(), "Breathy Air");
    EXPECT_EQ (getReal (p.parameters, "air"), 85.0f);
    // Valid programs run from 0 to 9, so 10 is the first one past the end. It is ignored, and the
    // preset chosen before stays.
    p.setCurrentProgram (10);
    EXPECT_EQ (p.getSession().getPresets().getCurrentPresetName(), "Breathy Air");
}

TEST_F (Processor, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    OlmaProcessor p;
    using Set = juce::AudioChannelSet;
    // Builds exactly one input and one output bus. The framework refuses a different bus count
    // before it asks the processor, so with this shape a refusal comes from the channel sets.
    const auto layout = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::disabled(), Set::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::create5point1(), Set::create5point1())));
    EXPECT_EQ (p.getName(), "ZIV-OLMA");
    EXPECT_FALSE (p.hasEditor());  // headless: the plug-in adds the editor
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
}

TEST_F (Processor, RunsTheEngineWithTheParameterValues)
{
    OlmaProcessor p;
    setReal (p.parameters, "presence", 80); setReal (p.parameters, "air", 90); setReal (p.parameters, "silk", 20);
    setReal (p.parameters, "trim", 3); setReal (p.parameters, "mix", 70); setReal (p.parameters, "stereo", 1);
    p.prepareToPlay (44100, 512);

    EnhancerEngine engine;
    // Parameters run from 0 to 100 and the engine takes fractions, so presence 80 becomes 0.8.
    // Trim is passed on unscaled, in decibels.
    const auto percent = [&] (const char* id) { return getReal (p.parameters, id) * 0.01f; };
    // Filled by position, so a field added to or moved within the engine's settings needs the same
    // change here. The settings are in place before prepare, just as the processor's parameters
    // were set before prepareToPlay.
    engine.settings = { percent ("presence"), percent ("air"), percent ("silk"), true, true, false,
                        getReal (p.parameters, "trim"), percent ("mix") };
    engine.prepare (44100, 2);

    juce::AudioBuffer<float> buffer (2, 512), expected (2, 512);
    juce::MidiBuffer midi;
    // Each side is one run of 10240 samples cut into 20 blocks, so the signal continues across
    // block edges: block 1 starts at sample 512. State carried wrongly from one block to the next
    // would show as a difference.
    const auto l = signals::noise (512 * 20, 0.5f, 1), r = signals::noise (512 * 20, 0.5f, 2);
    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            buffer.setSample (0, i, l[(size_t) (block * 512 + i)]);
            buffer.setSample (1, i, r[(size_t) (block * 512 + i)]);
        }
        // The copy has to come first, because processBlock overwrites the buffer it is given.
        expected.makeCopyOf (buffer);
        p.processBlock (buffer, midi);
        engine.process (expected.getArrayOfWritePointers(), 2, 512);
        // Exact equality, with no tolerance: the processor may add no gain, rounding or delay of
        // its own around the engine.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), expected.getSample (ch, i));
    }
    EXPECT_EQ (p.getReadout().airGainDb.load(), engine.readout.airGainDb.load());
}

TEST_F (Processor, ClearsSurplusChannelsAndSkipsEmptyBlocks)
{
    OlmaProcessor p;
    p.prepareToPlay (48000, 64);
    juce::MidiBuffer midi;

    // One channel more than the stereo layout has. The third is filled with 0.5, so the zeros
    // expected below can only come from being cleared.
    juce::AudioBuffer<float> three (3, 64);
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 64; ++i)
            three.setSample (ch, i, 0.5f);
    p.processBlock (three, midi);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (three.getSample (2, i), 0.0f);

    // Taken after a block with signal, so a reading that an empty block reset or recomputed would
    // differ from it.
    const float level = p.getReadout().levelDb.load();
    // Empty in both ways: two channels without samples, and 64 samples without channels.
    juce::AudioBuffer<float> empty (2, 0), none (0, 64);
    p.processBlock (empty, midi);
    p.processBlock (none, midi);
    EXPECT_EQ (p.getReadout().levelDb.load(), level);
}

TEST_F (Processor, ProcessesBeforePrepareAndInMono)
{
    OlmaProcessor p;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 128);
    // A new AudioBuffer's samples are not initialised, so without this the finite check could trip
    // over leftover memory.
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    p.processBlock (buffer, midi);  // never prepared: runs at 48 kHz stereo
    EXPECT_TRUE (std::isfinite (buffer.getSample (0, 10)));

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // The layout is changed before prepareToPlay, so that the processor prepares for one channel.
    ASSERT_TRUE (p.setBusesLayout (mono));
    p.prepareToPlay (44100, 128);
    // Set after prepareToPlay, yet the output must equal the input from sample 0, so the values
    // may not glide down from their defaults of 40 and 50. Silk keeps its default: with presence
    // and air at zero it must add nothing.
    setReal (p.parameters, "presence", 0);
    setReal (p.parameters, "air", 0);
    juce::AudioBuffer<float> one (1, 128);
    const auto input = signals::noise (128);
    for (int i = 0; i < 128; ++i)
        one.setSample (0, i, input[(size_t) i]);
    p.processBlock (one, midi);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (one.getSample (0, i), input[(size_t) i]);  // flat settings pass mono through
}

TEST_F (Processor, MalformedStateTextIsIgnored)
{
    OlmaProcessor p;
    setReal (p.parameters, "air", 12);
    const auto before = snapshot (p);
    // Found by fuzzing: the framework's parser reads past the end of such text.
    const std::string texts[] = {
        "<ZIVOLMA preset=\"x\"><PARAM id=\"air\" value=\"90\"/></ZIVOLM\xff\xff\xff" "A>",
        "<ZIVOLMA preset=\"\xc3\"><PARAM id=\"air\" value=\"90\"/></ZIVOLMA>",
        "<ZIVOLMA>" + [] { std::string s; for (int i = 0; i < 10000; ++i) s += "<a>"; return s; }(),
    };
    // The texts hold invalid bytes in the closing tag, a lone UTF-8 lead byte just before a
    // closing quote, and 10000 elements opened and never closed. The first literal is split before
    // "A" because A is a hex digit and would be read as part of the escape.
    for (const auto& text : texts)
    {
        // Packs the text as the framework does: magic, little-endian length, text, terminating
        // null. The length leaves out the null, while the append adds one byte for it. With a
        // correct header, a refusal can only be due to the text.
        juce::MemoryBlock block ("VC2!", 4);
        const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size());
        block.append (&length, 4);
        block.append (text.data(), text.size() + 1);
        restore (p, block);
        EXPECT_EQ (snapshot (p), before);
    }
}

TEST_F (Processor, RestoredStateOverridesWhateverTheHostSetBefore)
{
    // As a validator does: random values, save, other random values (switches left between their
    // positions), restore; every parameter must read back exactly what was saved.
    for (int seed = 1; seed <= 6; ++seed)
    {
        OlmaProcessor p;
        // A fixed seed gives the same values on every run, so a failure can be repeated from the
        // seed in its message.
        juce::Random random (seed);
        const auto randomise = [&]
        {
            for (auto* parameter : p.getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());
        };
        randomise();
        juce::MemoryBlock block;
        p.getStateInformation (block);
        // Has to come before the second randomise: it saves again, and only now does that describe
        // the same values as the block.
        const auto xml = savedXml (p);
        ASSERT_NE (xml, nullptr);

        randomise();
        restore (p, block);
        for (auto* parameter : p.getParameters())
        {
            auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
            const auto* saved = xml->getChildByAttribute ("id", ranged.getParameterID());
            ASSERT_NE (saved, nullptr);
            // Compares the raw 0 to 1 value, which shows a switch left between its positions. The
            // expected value goes through the parameter's own conversion, so exact equality is
            // fair.
            EXPECT_EQ (ranged.getValue(), ranged.convertTo0to1 ((float) saved->getDoubleAttribute ("value")))
                << ranged.getParameterID() << " seed " << seed;
        }
    }

    // The case a validator found: Stereo Air saved off, left at 0.484 by the host.
    OlmaProcessor p;
    juce::MemoryBlock block;
    p.getStateInformation (block);
    // 0.484 already counts as off, so a restore that skipped switches whose position seems
    // unchanged would leave it there. The raw value must go back to 0.
    p.parameters.getParameter ("stereo")->setValueNotifyingHost (0.484f);
    restore (p, block);
    EXPECT_EQ (p.parameters.getParameter ("stereo")->getValue(), 0.0f);
}

TEST_F (Processor, AParameterTheStateDoesNotHoldTakesItsDefault)
{
    OlmaProcessor p;
    // Air and Clean are moved off their defaults first, so a value left over (90 or 0) can be told
    // from a default (50 or 1).
    setReal (p.parameters, "air", 90);
    setReal (p.parameters, "clean", 0);
    restore (p, stateBlob ("<ZIVOLMA preset=\"Old\"><PARAM id=\"presence\" value=\"70\"/></ZIVOLMA>"));
    EXPECT_FLOAT_EQ (getReal (p.parameters, "presence"), 70.0f);
    EXPECT_FLOAT_EQ (getReal (p.parameters, "air"), 50.0f);
    EXPECT_EQ (getReal (p.parameters, "clean"), 1.0f);
}

TEST_F (Processor, TheBypassParameterIsTheHostBypass)
{
    OlmaProcessor p;
    EXPECT_EQ (p.getBypassParameter(), p.parameters.getParameter ("bypass"));
}

TEST_F (Processor, SettingsAreInForceFromTheFirstSample)
{
    // Mix 0 makes the output the input times the trim gain, so the first samples show the gain
    // in force. Values set before prepareToPlay (a restored project, a render) and between it and
    // the first block (a host that sets its controls once running) both count.
    struct Case
    {
        const char* name;
        float trimDb;
        bool bypass, setAfterPrepare;
        // The linear gain expected, 10^(dB/20): +12 dB gives 3.981 and -6 dB gives 0.501. Bypassed
        // it is 1, where a trim of +6 would otherwise give about 1.995.
        float gain;
    };
    const Case cases[] = {
        { "trim +12 before prepare", 12.0f, false, false, 3.9810717f },
        { "trim -6 after prepare", -6.0f, false, true, 0.5011872f },
        { "bypassed with trim +6", 6.0f, true, false, 1.0f },
    };
    for (const auto& c : cases)
    {
        // A new processor for each case, since one that had already processed audio would no
        // longer test the first block.
        OlmaProcessor p;
        const auto set = [&]
        {
            setReal (p.parameters, "mix", 0);
            setReal (p.parameters, "trim", c.trimDb);
            setReal (p.parameters, "bypass", c.bypass ? 1.0f : 0.0f);
        };
        // Exactly one of the two calls to set runs, either before or after prepareToPlay.
        if (! c.setAfterPrepare)
            set();
        p.prepareToPlay (48000, 256);
        if (c.setAfterPrepare)
            set();

        juce::AudioBuffer<float> buffer (2, 256);
        const auto input = signals::noise (256, 0.5f, 3);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, input[(size_t) i]);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        // Samples 0 and 1 catch a ramp at the start of the block; 10 and 255 show that the gain
        // then holds to the end.
        for (int i : { 0, 1, 10, 255 })
            EXPECT_NEAR (buffer.getSample (0, i), input[(size_t) i] * c.gain, 1e-5f) << c.name << " sample " << i;
    }
}
