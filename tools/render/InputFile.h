#pragma once

#include "AudioFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Opening and reading the renderer's inputs, files that may come from anywhere: the structure is
// checked strictly first (AudioFileCheck), then the decoder for the format the content is reads it.
// Every failure throws RenderError with the reason.

// Opens a WAV (also RF64), W64, AIFF, FLAC, Ogg Vorbis, Opus or MP3 file of one or two channels.
std::unique_ptr<AudioFileReader> openInput (const juce::File& input);

// What an input's header says, read without decoding its audio: enough to plan a batch. The same
// refusals as openInput for what the header shows (a coded stream damaged further on is found
// as it is rendered).
struct InputHeader
{
    double seconds = 0, sampleRate = 0;
    int channels = 0;
};
InputHeader readInputHeader (const juce::File& input);

// The same for the bytes of `stream` (their content says the format), shown as `shownName` in messages.
std::unique_ptr<AudioFileReader> openInput (std::unique_ptr<juce::InputStream> stream, const juce::String& shownName);

// Reads an opened input from its start in chunks of `chunkSamples`, each read whole or a RenderError.
class InputChunks
{
public:
    InputChunks (AudioFileReader&, int chunkSamples);

    // The next chunk into buffer(); false after the last.
    bool next();

    juce::AudioBuffer<float>& buffer() noexcept { return chunk; }
    int length() const noexcept { return chunkLength; }
    juce::int64 start() const noexcept { return chunkStart; }

private:
    AudioFileReader& reader;
    juce::AudioBuffer<float> chunk;
    juce::int64 chunkStart = 0, nextStart = 0;
    int chunkLength = 0;
};
