#include "InputFile.h"

#include "AudioFileCheck.h"
#include "RenderError.h"

namespace
{
juce::String quoted (const juce::String& name)
{
    return "'" + name + "'";
}

// A header in memory followed by a region of another stream: what the framework's reader is given
// of a WAV or AIFF file, so that it parses only a header the check wrote, never the file's own
// chunks (the framework's parsers of metadata, such as its XML for iXML, are not safe on bad input).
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

std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& input)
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
        throw RenderError { shown + " is not a readable WAV, AIFF or FLAC file" };
    const auto& c = verdict.check;
    return { (double) c.frames / c.sampleRate, c.sampleRate, c.channels };
}

std::unique_ptr<juce::AudioFormatReader> openInput (std::unique_ptr<juce::InputStream> stream, const juce::String& shownName)
{
    const auto verdict = checkAudioFile (*stream);
    if (verdict.damage.has_value())
        throw RenderError { quoted (shownName) + ": " + *verdict.damage };
    // Only what the check could read through goes on to the framework's readers (which, given
    // junk before a stream, would find one further on and believe its header).
    if (! verdict.check.known)
        throw RenderError { quoted (shownName) + " is not a readable WAV, AIFF or FLAC file" };
    if (verdict.check.header.getSize() > 0)
        stream = std::make_unique<SplicedInputStream> (verdict.check.header, std::move (stream), verdict.check.dataStart,
                                                       verdict.check.dataLength);

    // Only the reader for what the check found: a reader of another format, handed data that is
    // not its own, may never return (the framework's FLAC reader waits for a stream that never comes).
    std::unique_ptr<juce::AudioFormat> format;
    switch (verdict.check.family)
    {
        case AudioFileCheck::Family::wav: format = std::make_unique<juce::WavAudioFormat>(); break;
        case AudioFileCheck::Family::aiff: format = std::make_unique<juce::AiffAudioFormat>(); break;
        case AudioFileCheck::Family::flac: format = std::make_unique<juce::FlacAudioFormat>(); break;
        case AudioFileCheck::Family::none: break;
    }
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (format != nullptr && stream->setPosition (0))
    {
        reader.reset (format->createReaderFor (stream.get(), false));
        if (reader != nullptr)
            stream.release();  // the reader's now
    }
    if (reader == nullptr)
        throw RenderError { quoted (shownName) + " is not a readable WAV, AIFF or FLAC file" };

    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw RenderError { quoted (shownName) + " has " + juce::String (reader->numChannels) + " channels; only mono and stereo are supported" };
    if (reader->sampleRate < 8000.0 || reader->sampleRate > 768000.0)
        throw RenderError { "unsupported sample rate " + juce::String (reader->sampleRate) + " Hz" };
    // The reader must see the audio the check found, no more (which it would make up as silence).
    if (verdict.check.known && reader->lengthInSamples != verdict.check.frames)
        throw RenderError { quoted (shownName) + ": its reader finds " + juce::String (reader->lengthInSamples) + " frames where the file holds "
                            + juce::String (verdict.check.frames) };
    return reader;
}

InputChunks::InputChunks (juce::AudioFormatReader& r, int chunkSamples, juce::String name)
    : reader (r), shownName (std::move (name)), chunk ((int) r.numChannels, chunkSamples)
{
}

bool InputChunks::next()
{
    if (nextStart >= reader.lengthInSamples)
        return false;
    chunkStart = nextStart;
    chunkLength = (int) juce::jmin ((juce::int64) chunk.getNumSamples(), reader.lengthInSamples - chunkStart);
    if (! reader.read (&chunk, 0, chunkLength, chunkStart, true, chunk.getNumChannels() > 1))
        throw RenderError { "reading " + quoted (shownName) + " failed" };
    nextStart = chunkStart + chunkLength;
    return true;
}
