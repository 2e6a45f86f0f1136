// The audio thread processes, and a host restores projects on a thread of its own, while the
// message thread does everything a user and a host do at the same time. Under ThreadSanitizer
// this must report no data race.
#include "processor/OlmaProcessor.h"
#include "support/TempDocuments.h"

#include "ui/editor/OlmaEditor.h"

#include <atomic>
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
        saved.presetManager.applyFactoryPreset ((int) i * 3);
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
                processor.presetManager.applyFactoryPreset (random.nextInt (10));
            if (round % 15 == 0)
            {
                juce::MemoryBlock state;
                processor.getStateInformation (state);
                processor.setStateInformation (state.getData(), (int) state.getSize());
            }
            editor.timerCallback();
            if (round % 5 == 0)
            {
                juce::Graphics g (image);
                editor.paintEntireComponent (g, false);
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            ++round;
        }
    }

    running = false;
    audio.join();
    host.join();
    EXPECT_GT (blocks.load(), 10);
    EXPECT_GT (restores.load(), 10);
}
