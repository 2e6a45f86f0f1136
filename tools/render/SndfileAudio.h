#pragma once

#include "AudioFile.h"

#include <juce_core/juce_core.h>

#include <memory>

// The renderer's audio files through libsndfile, the field's hardened library: WAV (also RF64 and
// 64-bit float), W64, AIFF and AIFF-C, FLAC, Ogg Vorbis, Opus and MP3.
namespace sndfileAudio
{
// What the library found a file to hold.
enum class Codec
{
    none,
    pcm,     // WAV, RF64, W64, AIFF, AIFF-C
    flac,
    vorbis,
    opus,
    mp3
};

struct Opened
{
    std::unique_ptr<AudioFileReader> reader;
    Codec codec = Codec::none;
    juce::String problem;  // why there is no reader: the library's reason, or a format the renderer does not take
};

// Opens `stream`'s content from its start for reading (`owned` when it is the reader's to keep;
// otherwise `stream` must outlive the reader). `shownName` names the file in messages (none: the
// reasons alone).
Opened open (juce::InputStream& stream, std::unique_ptr<juce::InputStream> owned, const juce::String& shownName);

// Whether this build's library has the codec (a build may lack some: the Windows one reads and
// writes only WAV, W64 and AIFF), and the codecs it lacks as messages name them ("FLAC, MP3").
bool has (AudioEncoding::Container);
juce::String missingCodecs();
// What a build that lacks codecs reads and writes, as its help and errors say it.
juce::String whatThisBuildTakes();

// The codec's stream as messages name it: "the FLAC stream".
juce::String streamName (Codec);

// A writer of `file` (which it creates or truncates) for `frames` of audio, or nullptr with the
// library's reason. A WAV or AIFF file gets a filler chunk of `reserveBytes` (header included: a
// multiple of 4) before its audio, for metadata placed there once it is written.
std::unique_ptr<AudioFileWriter> create (const juce::File& file, const AudioEncoding&, double rate, int channels, juce::int64 frames,
                                         juce::String& whyNot, juce::int64 reserveBytes = 0);
} // namespace sndfileAudio
