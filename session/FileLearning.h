#pragma once

#include "BackgroundTask.h"

#include "engine/VoiceLearning.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <optional>

// Learn hearing a recorded voice: a WAV or AIFF file read whole on a thread of its own, off the
// message and audio threads, into the same measure as a voice the host plays. Made on the message
// thread, which polls it; ends its thread when cancelled or destroyed.
class FileLearning
{
public:
    // Opens `file` and starts; `problem` says why not when it cannot be read (then nothing starts).
    // It measures the voice, proposes for `target` and settles the proposal on the engine with
    // everything else `asSet`, all on its thread.
    static std::unique_ptr<FileLearning> start (const juce::File& file, const EngineSettings& asSet, const LearnTarget& target,
                                                juce::String& problem);
    // The files it reads, by their names ("*.wav;*.aiff;..."), and whether `file` is named as one.
    static juce::String wildcard();
    static bool takesName (const juce::File& file);

    // How much of the file has been read, 0..1.
    float getProgress() const noexcept { return progress.load(); }
    bool isDone() const noexcept { return task.isDone(); }
    // Once done: what was heard, and the proposal settled; none when reading failed midway.
    const std::optional<VoiceBalance::Measure>& getMeasure() const noexcept { return measured; }
    const std::optional<LearnProposal>& getResult() const noexcept { return result; }
    double getSampleRate() const noexcept { return rate; }

private:
    FileLearning (std::unique_ptr<juce::AudioFormatReader>, const EngineSettings& asSet, const LearnTarget& target);
    void run (const std::atomic<bool>& stop);

    std::unique_ptr<juce::AudioFormatReader> reader;
    double rate;
    VoiceLearning learning;
    EngineSettings asSet;
    LearnTarget target;
    std::optional<VoiceBalance::Measure> measured;
    std::optional<LearnProposal> result;
    std::atomic<float> progress { 0.0f };
    BackgroundTask task;  // last: what it reads and writes outlives it
};
