#pragma once

#include "AudioFile.h"
#include "AudioFileCheck.h"

#include <juce_core/juce_core.h>

#include <optional>

// What a rendered file is written as: its container and its sample format, or its codec and bitrate.
struct OutputFormat
{
    using Container = AudioEncoding::Container;

    Container container = Container::wav;
    int bits = 32;
    bool isFloat = true;
    int bitrateKbps = 0;  // MP3 and Opus; 0: the default (defaultBitrateKbps)

    // "wav32f", "wav24", "wav16", "flac24", "flac16", "ogg", "opus", "mp3"; nothing for any other name.
    static std::optional<OutputFormat> fromName (const juce::String& name);
    static juce::String names();

    // One-file form: .wav and .aiff as 32-bit float, .flac as 24-bit, .ogg, .opus and .mp3 by
    // their codecs; nothing for other extensions.
    static std::optional<OutputFormat> forExtension (const juce::String& extension);

    // The container an input's name says it is ("take.aif": AIFF; W64 and RF64: WAV), or nothing
    // for another name.
    static std::optional<Container> containerOf (const juce::File& input);

    // The names of the files the renderer reads, as a file pattern ("*.wav;*.wave;…"), and the
    // extensions the one-file form writes, as a message lists them (".wav, .aiff, … or .mp3").
    static juce::String inputPattern();
    static juce::String outputExtensions();

    // The input's own sample format in `container` (FLAC at 16 or 24 bits, the only depths it
    // writes; 32-bit WAV and 64-bit float as 32-bit float; a coded input as 32-bit float, or FLAC 24).
    static OutputFormat like (const SampleKind& input, Container container);

    // A lossy codec: its decoded samples end at full scale, and it takes no dither.
    bool isLossy() const noexcept { return container == Container::vorbis || container == Container::opus || container == Container::mp3; }

    // MP3 and Opus: a bitrate of their own (Vorbis is set by quality).
    bool hasBitrate() const noexcept;

    // The bitrate written: the one asked for, or the codec's default.
    int effectiveBitrateKbps (int channels) const noexcept;

    // The bitrate nearest `kbps` that the encoder offers at `rate` with `channels` (MP3's
    // standard steps, Opus's range).
    int nearestOfferedBitrate (int kbps, double rate, int channels) const noexcept;

    // The extension an output of this format gets; AIFF keeps the input's own spelling.
    juce::String extensionFor (const juce::File& input) const;

    juce::String describe() const;

    // The container as the strict check names what it reads.
    AudioFileCheck::Family family() const noexcept;

    // Why `frames` of `channels` at `rate` cannot be written in this format (AIFF's sizes end at
    // 4 GiB; Opus and MP3 take only some rates; a bitrate out of the codec's range), or nothing.
    std::optional<juce::String> refusal (juce::int64 frames, int channels, double rate) const;

    // Why this build cannot write this format at all (its libsndfile lacks the codec), or nothing.
    std::optional<juce::String> lackedCodec() const;

    AudioEncoding encoding (int channels) const;
};
