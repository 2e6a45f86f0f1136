#pragma once

#include "AudioFileCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

// What a rendered file is written as: its container and its sample format.
struct OutputFormat
{
    enum class Container { wav, aiff, flac };

    Container container = Container::wav;
    int bits = 32;
    bool isFloat = true;

    // "wav32f", "wav24", "wav16", "flac24", "flac16"; nothing for any other name.
    static std::optional<OutputFormat> fromName (const juce::String& name);
    static juce::String names();

    // One-file form: .wav and .aiff as 32-bit float, .flac as 24-bit; nothing for other extensions.
    static std::optional<OutputFormat> forExtension (const juce::String& extension);

    // The container an input's name says it is ("take.aif": AIFF), or nothing for another name.
    static std::optional<Container> containerOf (const juce::File& input);

    // The input's own sample format in `container` (FLAC at 16 or 24 bits, the only depths it
    // writes; 32-bit WAV as float, the only 32-bit WAV the framework writes).
    static OutputFormat like (const juce::AudioFormatReader& input, Container container);

    // The extension an output of this format gets; AIFF keeps the input's own spelling.
    juce::String extensionFor (const juce::File& input) const;

    juce::String describe() const;

    // The container as the strict check names what it reads.
    AudioFileCheck::Family family() const noexcept;

    // Why `frames` of `channels` cannot be held in this format (AIFF's sizes end at 4 GiB), or nothing.
    std::optional<juce::String> refusal (juce::int64 frames, int channels) const;

    // A writer into `stream` (which it then owns), or nullptr when the format cannot take this audio.
    std::unique_ptr<juce::AudioFormatWriter> createWriter (std::unique_ptr<juce::OutputStream> stream, double rate,
                                                           int channels) const;
};
