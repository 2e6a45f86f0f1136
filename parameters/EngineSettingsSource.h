#pragma once

#include "engine/EngineSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The engine's settings as the parameters hold them now, read from their values without a lock
// or an allocation: the audio thread's every block, and Learn's renders of a voice with
// everything as set.
class EngineSettingsSource
{
public:
    explicit EngineSettingsSource (juce::AudioProcessorValueTreeState&);

    EngineSettings read() const noexcept;

private:
    std::atomic<float>* presence;
    std::atomic<float>* air;
    std::atomic<float>* silk;
    std::atomic<float>* clean;
    std::atomic<float>* stereo;
    std::atomic<float>* bypass;
    std::atomic<float>* trim;
    std::atomic<float>* mix;
    std::atomic<float>* listen;
    std::atomic<float>* match;
};
