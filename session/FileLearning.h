#pragma once

#include "engine/VoiceLearning.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

// Learn hearing a recorded voice: a WAV or AIFF file read whole on a thread of its own, off the
// message and audio threads, into the same measure as a voice the host plays. Made on the message
// thread, which polls it; ends its thread when cancelled or destroyed.
class FileLearning
{
public:
    // Opens `file` and starts; `problem` says why not when it cannot be read (then nothing starts).
    static std::unique_ptr<FileLearning> start (const juce::File& file, bool cleanGuard, juce::String& problem);
    // The files it reads, by their names ("*.wav;*.aiff;..."), and whether `file` is named as one.
    static juce::String wildcard();
    static bool takesName (const juce::File& file);
    ~FileLearning();

    // How much of the file has been read, 0..1.
    float getProgress() const noexcept { return progress.load(); }
    bool isDone() const noexcept { return done.load(); }
    // Once done: what was heard, and the proposal for `target`; none when reading failed midway.
    const std::optional<VoiceBalance::Measure>& getMeasure() const noexcept { return measured; }
    std::optional<LearnProposal> propose (const LearnTarget& target);
    double getSampleRate() const noexcept { return rate; }

private:
    FileLearning (std::unique_ptr<juce::AudioFormatReader>, bool cleanGuard);
    void run();

    std::unique_ptr<juce::AudioFormatReader> reader;
    double rate;
    VoiceLearning learning;
    std::optional<VoiceBalance::Measure> measured;
    std::atomic<float> progress { 0.0f };
    std::atomic<bool> done { false }, stop { false };
    std::thread worker;
};
