// The audio thread processes, and a host restores projects on a thread of its own, while the
// message thread does everything a user and a host do at the same time. Under ThreadSanitizer
// this must report no data race.
#include "support/MessagePump.h"
#include "processor/OlmaProcessor.h"
#include "support/TempDocuments.h"

#include "ui/editor/OlmaEditor.h"

#include <atomic>
#include <map>
#include <thread>

namespace
{
using Concurrency = TempDocuments;
}

TEST_F (Concurrency, AudioAndHostThreadsAgainstMessageThread)
{
    OlmaProcessor processor;
    processor.prepareToPlay (48000, 256);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, restores { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (1);
        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    });

    // Saved projects of three presets, restored one after another as a host loading sessions does.
    std::vector<juce::MemoryBlock> states (3);
    for (size_t i = 0; i < states.size(); ++i)
    {
        OlmaProcessor saved;
        saved.getSession().getPresets().applyFactoryPreset ((int) i * 3);
        saved.getStateInformation (states[i]);
    }
    std::thread host ([&]
    {
        for (size_t i = 0; running.load(); ++i)
        {
            const auto& state = states[i % states.size()];
            processor.setStateInformation (state.getData(), (int) state.getSize());
            restores.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
    });

    {
        OlmaEditor editor (processor);
        juce::Image image (juce::Image::ARGB, 1100, 700, true);
        juce::Random random (2);
        const auto& params = processor.getParameters();
        const auto until = juce::Time::getMillisecondCounter() + 2000;
        int round = 0;
        while (juce::Time::getMillisecondCounter() < until)
        {
            params[random.nextInt (params.size())]->setValueNotifyingHost (random.nextFloat());
            if (round % 10 == 0)
                processor.getSession().getPresets().applyFactoryPreset (random.nextInt (10));
            if (round % 15 == 0)
            {
                juce::MemoryBlock state;
                processor.getStateInformation (state);
                processor.setStateInformation (state.getData(), (int) state.getSize());
            }
            // Learn starts and stops listening: the audio thread fills its capture meanwhile.
            if (round % 40 == 0)
                editor.getContent()->screen.learnButton.press();
            editor.timerCallback();
            if (round % 5 == 0)
            {
                juce::Graphics g (image);
                editor.paintEntireComponent (g, false);
            }
            runMessages (1);
            ++round;
        }
    }

    running = false;
    audio.join();
    host.join();
    EXPECT_GT (blocks.load(), 10);
    EXPECT_GT (restores.load(), 10);
}

TEST_F (Concurrency, FlipsCopiesAndUndoAgainstSavesOnAHostThread)
{
    // A host saves on a thread of its own while the user flips A/B, copies and undoes: every state
    // it saved holds whole settings in both slots (each exactly A's or B's), never a mixture.
    OlmaProcessor processor;
    processor.getSession().getPresets().applyFactoryPreset (1);
    processor.getSession().flipSlots();
    processor.getSession().getPresets().applyFactoryPreset (7);
    processor.getSession().flipSlots();
    const auto valuesOf = [] (const juce::XmlElement& xml, const juce::XmlElement* slot)
    {
        std::map<juce::String, double> values;
        if (slot == nullptr)
        {
            for (auto* param : xml.getChildWithTagNameIterator ("PARAM"))
                values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
        }
        else
        {
            for (auto* value : slot->getChildWithTagNameIterator ("VALUE"))
                values[value->getStringAttribute ("id")] = value->getDoubleAttribute ("value");
        }
        // Only what the slots hold.
        for (const auto* hearing : { "bypass", "listen", "match" })
            values.erase (hearing);
        return values;
    };

    std::atomic<bool> running { true };
    std::vector<juce::MemoryBlock> saves;
    std::thread host ([&]
    {
        while (running.load())
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            saves.push_back (std::move (state));
        }
    });
    const auto until = juce::Time::getMillisecondCounter() + 1500;
    for (int round = 0; juce::Time::getMillisecondCounter() < until; ++round)
    {
        processor.getSession().flipSlots();
        if (round % 3 == 0)
            processor.getSession().getHistory().undo();
        if (round % 7 == 0)
        {
            processor.getSession().copyShownSlotToOther();
            processor.getSession().getHistory().undo();
        }
    }
    running = false;
    host.join();

    // The two settings as the slots hold them, read from a quiet save.
    juce::MemoryBlock quiet;
    processor.getStateInformation (quiet);
    const auto quietXml = juce::AudioProcessor::getXmlFromBinary (quiet.getData(), (int) quiet.getSize());
    ASSERT_NE (quietXml, nullptr);
    const auto first = valuesOf (*quietXml, nullptr);
    const auto second = valuesOf (*quietXml, quietXml->getChildByName ("AB")->getChildByName ("SLOT"));
    ASSERT_NE (first, second);

    ASSERT_GT (saves.size(), 10u);
    for (const auto& state : saves)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        const auto live = valuesOf (*xml, nullptr);
        EXPECT_TRUE (live == first || live == second);
        if (auto* slot = xml->getChildByName ("AB")->getChildByName ("SLOT"))
        {
            const auto other = valuesOf (*xml, slot);
            EXPECT_TRUE (other == first || other == second);
        }
    }
}
