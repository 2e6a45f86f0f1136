#pragma once

#include "AudioFileCheck.h"

#include <juce_core/juce_core.h>

#include <memory>

// The renderer's audio files behind one small interface of its own, whatever library decodes and
// encodes them. Samples cross it as floats (full scale ±1), or, for integer outputs, as 32-bit
// integers aligned to the top (a 16-bit sample in the upper 16 bits), which every library writes
// exactly.

// What a writer is asked to make.
struct AudioEncoding
{
    enum class Container { wav, aiff, flac, vorbis, opus, mp3 } container = Container::wav;
    int bits = 32;         // of a linear format (WAV, AIFF), or FLAC's 16 or 24
    bool isFloat = true;
    int bitrateKbps = 0;   // MP3 and Opus: the whole stream's; 0 for the encoder's default
};

// How a file holds its samples.
struct SampleKind
{
    int bits = 32;            // of a linear format, or FLAC's
    bool isFloat = true;
    bool coded = false;       // a codec (FLAC, Vorbis, Opus, MP3): its frames are not bounded by its bytes
    bool lossy = false;       // Vorbis, Opus, MP3: no sample format of its own
};

class AudioFileReader
{
public:
    virtual ~AudioFileReader() = default;

    double sampleRate = 0;
    int channels = 0;
    juce::int64 frames = 0;  // what the file promises
    SampleKind kind;
    // What the strict check found of the file's own structure: what it is, and (WAV, AIFF) its
    // other chunks, its metadata.
    AudioFileCheck::Family family = AudioFileCheck::Family::none;
    std::vector<AudioFileCheck::Chunk> chunks;

    // Reads the next `count` frames, or what is left, into one array per channel; returns how many.
    // Throws RenderError when the file proves damaged: a codec error, or a stream that ends before
    // (or goes on after) what it promised, found as the reading gets there.
    virtual int read (float* const* destination, int count) = 0;
};

class AudioFileWriter
{
public:
    virtual ~AudioFileWriter() = default;

    // False when the file system refused (a full disk, a file-size limit).
    virtual bool write (const float* const* source, int count) = 0;
    virtual bool writeIntegers (const int* const* source, int count) = 0;
    // Completes the file (an encoder's last frames, the sizes in its header); false when that failed.
    virtual bool finish() = 0;
    // What went wrong, as the library says it.
    virtual juce::String getError() const = 0;
};
