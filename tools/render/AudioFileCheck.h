#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// A strict reading of an audio file's own structure, before the decoder sees it: decoders take a
// header's word for how long the audio is (a cut file reads as shorter, or padded with silence)
// and step over damaged pages. Files from anywhere go through this.
//
// WAV (RIFF, RF64, Wave64) and AIFF/AIFC: every chunk lies inside the file, the format is one the
// renderer reads (PCM 8–32 bit or float 32/64, one or two channels, 8–768 kHz), and the sample
// data holds every frame the header promises. FLAC, Ogg Vorbis, Opus and MP3: the stream decodes
// to its end without an error and gives exactly the samples its header promises (read whole; the
// header alone otherwise, and the reader finds the rest as it gets there). Other content is
// reported as unknown.
struct AudioFileCheck
{
    // Frames the audio holds, and its rate, when the check read them; none for content it does not know.
    // How far a check reads: all of it (a coded stream decoded to its end); its structure (an Ogg
    // stream's pages and their checksums, without decoding: what the reader cannot see for
    // itself); or only what the header says.
    enum class Depth
    {
        whole,
        structure,
        header
    };

    juce::int64 frames = 0;
    double sampleRate = 0.0;
    int channels = 0;
    bool known = false;
    enum class Family
    {
        none,
        wav,
        aiff,
        flac,
        vorbis,
        opus,
        mp3
    } family = Family::none;  // what the content is (Wave64 reads as WAV)

    // For WAV and AIFF, all a reader needs: a plain header of the check's own writing (the format
    // and nothing else: no metadata for a reader to parse), followed by the file's sample data.
    juce::MemoryBlock header;
    juce::int64 dataStart = 0, dataLength = 0;

    // The other chunks of a WAV or AIFF file (its metadata: bext, iXML, cue, LIST, ID3, and any
    // the renderer does not know), each whole inside the file, in their order. A chunk not named by
    // four printable letters (a Wave64 chunk with a GUID of its own, a damaged file's) has an empty id.
    struct Chunk
    {
        juce::String id;
        juce::int64 offset = 0, size = 0;  // of its payload
    };
    std::vector<Chunk> chunks;
};

// Reads `in` from its start (and leaves it anywhere). Returns what it found, or the reason the file
// cannot be rendered whole, phrased to follow the file's name ("ends after 0.008 s of the 10.0 s
// its header promises").
struct AudioFileVerdict
{
    AudioFileCheck check;
    std::optional<juce::String> damage;
};

AudioFileVerdict checkAudioFile (juce::InputStream& in, AudioFileCheck::Depth depth = AudioFileCheck::Depth::whole);
