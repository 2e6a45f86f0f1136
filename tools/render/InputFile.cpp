#include "InputFile.h"

#include "AudioFileCheck.h"
#include "RenderError.h"
#include "SndfileAudio.h"

namespace
{
juce::String quoted (const juce::String& name)
{
    return "'" + name + "'";
}

constexpr const char* readableFormats = "WAV, RF64, W64, AIFF, FLAC, Ogg Vorbis, Opus or MP3";

// A header in memory followed by a region of another stream: what the decoder is given of a WAV or
// AIFF file, so that it reads exactly the audio the check found, under a header the check wrote.
class SplicedInputStream : public juce::InputStream
{
public:
    SplicedInputStream (juce::MemoryBlock headerBytes, std::unique_ptr<juce::InputStream> source, juce::int64 start, juce::int64 length)
        : header (std::move (headerBytes)), body (std::move (source)), bodyStart (start), bodyLength (length)
    {
    }

    juce::int64 getTotalLength() override { return (juce::int64) header.getSize() + bodyLength; }
    juce::int64 getPosition() override { return position; }
    bool isExhausted() override { return position >= getTotalLength(); }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit ((juce::int64) 0, getTotalLength(), newPosition);
        return true;
    }

    int read (void* dest, int bytes) override
    {
        auto* out = static_cast<char*> (dest);
        int done = 0;
        const auto headerSize = (juce::int64) header.getSize();
        if (position < headerSize && bytes > 0)
        {
            const int n = (int) juce::jmin ((juce::int64) bytes, headerSize - position);
            std::memcpy (out, static_cast<const char*> (header.getData()) + position, (size_t) n);
            position += n;
            done += n;
        }
        const int wanted = (int) juce::jmin ((juce::int64) (bytes - done), getTotalLength() - position);
        if (wanted > 0 && body->setPosition (bodyStart + position - headerSize))
        {
            const int n = juce::jmax (0, body->read (out + done, wanted));
            position += n;
            done += n;
        }
        return done;
    }

private:
    juce::MemoryBlock header;
    std::unique_ptr<juce::InputStream> body;
    juce::int64 bodyStart, bodyLength, position = 0;
};
} // namespace

namespace
{
std::unique_ptr<juce::FileInputStream> openStream (const juce::File& input)
{
    const auto shown = input.getFullPathName();
    if (! input.existsAsFile())
        throw RenderError { "cannot read " + quoted (shown) + ": no such file" };
    if (input.getSize() == 0)
        throw RenderError { quoted (shown) + " is empty" };
    auto stream = std::make_unique<juce::FileInputStream> (input);
    if (stream->failedToOpen())
        throw RenderError { "cannot read " + quoted (shown) + ": " + stream->getStatus().getErrorMessage() };
    return stream;
}
} // namespace

std::unique_ptr<AudioFileReader> openInput (const juce::File& input)
{
    return openInput (openStream (input), input.getFullPathName());
}

InputHeader readInputHeader (const juce::File& input)
{
    const auto shown = quoted (input.getFullPathName());
    const auto verdict = checkAudioFile (*openStream (input), AudioFileCheck::Depth::header);
    if (verdict.damage.has_value())
        throw RenderError { shown + ": " + *verdict.damage };
    if (! verdict.check.known)
        throw RenderError { shown + " is not a readable audio file (" + readableFormats + ")" };
    const auto& c = verdict.check;
    return { (double) c.frames / c.sampleRate, c.sampleRate, c.channels };
}

std::unique_ptr<AudioFileReader> openInput (std::unique_ptr<juce::InputStream> stream, const juce::String& shownName)
{
    // The structure now; a coded stream's body is checked as it is decoded (a second decoding pass
    // would double the work).
    const auto verdict = checkAudioFile (*stream, AudioFileCheck::Depth::structure);
    if (verdict.damage.has_value())
        throw RenderError { quoted (shownName) + ": " + *verdict.damage };
    if (! verdict.check.known)
        throw RenderError { quoted (shownName) + " is not a readable audio file (" + readableFormats + ")" };
    // WAV and AIFF reach the decoder as the check's own header before the sample data it found:
    // exactly the frames it counted, and no chunk of the file's for a parser to trip on.
    if (verdict.check.header.getSize() > 0)
        stream = std::make_unique<SplicedInputStream> (verdict.check.header, std::move (stream), verdict.check.dataStart,
                                                       verdict.check.dataLength);

    auto& source = *stream;
    auto opened = sndfileAudio::open (source, std::move (stream), shownName);
    if (opened.reader == nullptr)
        throw RenderError { quoted (shownName) + " is not a readable audio file: " + opened.problem };
    auto& reader = *opened.reader;
    // The reader must see the audio the check found, no more (which it would make up as silence).
    if (reader.frames != verdict.check.frames || reader.channels != verdict.check.channels || reader.sampleRate != verdict.check.sampleRate)
        throw RenderError { quoted (shownName) + ": its decoder finds " + juce::String (reader.frames) + " frames where the file holds "
                            + juce::String (verdict.check.frames) };
    reader.family = verdict.check.family;
    reader.chunks = verdict.check.chunks;
    return std::move (opened.reader);
}

InputChunks::InputChunks (AudioFileReader& r, int chunkSamples)
    : reader (r), chunk (r.channels, chunkSamples)
{
}

bool InputChunks::next()
{
    chunkStart = nextStart;
    chunkLength = reader.read (chunk.getArrayOfWritePointers(), chunk.getNumSamples());
    nextStart = chunkStart + chunkLength;
    return chunkLength > 0;
}
