#pragma once

#include "common/SafeWrite.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// A render's audio kept between two passes (the enhancement, while the gain that delivers its
// loudness is found), chunk by chunk, each channel's floats in turn: in memory while it is small
// enough, in a temporary beside the output (removed with this) when it is not.
class KeptAudio
{
public:
    // Kept in memory up to this size: minutes of audio, at most this much a job.
    static constexpr juce::int64 mostBytesInMemory = 256 * 1024 * 1024;

    // For `frames` of `channels`; `beside` names the temporary a long file is kept in.
    KeptAudio (juce::int64 frames, int channels, const juce::File& beside, juce::int64 inMemoryUpTo = mostBytesInMemory);

    // The first `frames` of `chunk`; false when the disk refused them.
    bool append (const juce::AudioBuffer<float>& chunk, int frames);
    // Ends the writing; false when the disk refused the last of it. getError says what failed.
    bool finish();
    const juce::String& getError() const noexcept { return error; }

    // Reads it back from the start, chunk by chunk as appended (any number of times).
    class Reader
    {
    public:
        // The next `frames` into `chunk`; false when they cannot be read.
        bool next (juce::AudioBuffer<float>& chunk, int frames);

    private:
        friend class KeptAudio;
        explicit Reader (std::unique_ptr<juce::InputStream> s) : stream (std::move (s)) {}
        std::unique_ptr<juce::InputStream> stream;
    };
    Reader read();

private:
    juce::MemoryBlock memory;
    std::unique_ptr<juce::MemoryOutputStream> inMemory;
    std::unique_ptr<SafeWrite> onDisk;
    juce::File diskFile;
    juce::String error;
};
