#pragma once

#include "OutputFormat.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// What a file carries besides its samples, carried to its rendered output: tags (ID3v1/v2 with
// pictures, chapters and lyrics; Vorbis comments and pictures; RIFF INFO), through TagLib, and
// the chunks post-production relies on (bext with its time reference, iXML, cue points and their
// labels, and chunks the renderer does not know), copied as they are. Tags that describe the
// audio's loudness (ReplayGain, R128 gains, bext's loudness fields) would be stale after a render:
// they are dropped, and the outcome says so.
namespace metadata
{
// What became of an input's metadata, for the report.
struct Outcome
{
    juce::StringArray carried;     // "tags", "1 picture", "2 chapters", "bext", "iXML", "chunk 'abcd'"
    juce::StringArray notCarried;  // "bext (FLAC has no place for it)"
    juce::StringArray dropped;     // stale loudness tags, and hostile content refused
    // "carried: tags, 1 picture; dropped: REPLAYGAIN_TRACK_GAIN (stale loudness); not carried: …", or
    // "none" for a file without any.
    juce::String describe() const;
};

// A chunk a WAV or AIFF output gets before its audio, as the writer places it.
struct Chunk
{
    juce::String id;  // four characters
    juce::MemoryBlock data;
};

// The input's metadata, read once, for one output.
class Carrier
{
public:
    // Reads what `input` carries for an output of `format` at `rate` with `channels`: its tags,
    // and its chunks as the strict check found them (`family`, `chunks`).
    Carrier (const juce::File& input, AudioFileCheck::Family family, const std::vector<AudioFileCheck::Chunk>& chunks,
             const OutputFormat& format, double rate, int channels);
    ~Carrier();

    // The bytes a WAV or AIFF output's writer leaves before the audio (as a filler chunk) for the
    // chunks this carries (its tags among them, as an ID3 chunk); 0 when there are none.
    juce::int64 reservation() const;

    // Completes the written file before it is verified and put in place: the chunks into the
    // space reserved for them, or the tags of an MP3, FLAC, Ogg Vorbis or Opus output. Throws
    // RenderError when that fails.
    void complete (const juce::File& written);

    const Outcome& outcome() const noexcept { return result; }

    struct Source;

private:
    std::unique_ptr<Source> source;
    OutputFormat format;
    std::vector<Chunk> chunksBeforeAudio;
    Outcome result;

    juce::int64 bytesBeforeAudio() const;
    void placeChunks (const juce::File& written);
    void addTags (const juce::File& written);
};
} // namespace metadata
