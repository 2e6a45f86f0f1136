#include "InputFile.h"

#include "AudioFileCheck.h"
#include "RenderError.h"

namespace
{
juce::String quoted (const juce::String& name)
{
    return "'" + name + "'";
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& input)
{
    const auto shown = input.getFullPathName();
    if (! input.existsAsFile())
        throw RenderError { "cannot read " + quoted (shown) + ": no such file" };
    if (input.getSize() == 0)
        throw RenderError { quoted (shown) + " is empty" };
    auto stream = std::make_unique<juce::FileInputStream> (input);
    if (stream->failedToOpen())
        throw RenderError { "cannot read " + quoted (shown) + ": " + stream->getStatus().getErrorMessage() };
    return openInput (std::move (stream), input.getFileName(), shown);
}

std::unique_ptr<juce::AudioFormatReader> openInput (std::unique_ptr<juce::InputStream> stream, const juce::String& fileName,
                                                    const juce::String& shownName)
{
    const auto verdict = checkAudioFile (*stream);
    if (verdict.damage.has_value())
        throw RenderError { quoted (shownName) + ": " + *verdict.damage };
    // Only what the check could read through goes on to the framework's readers (which, given
    // junk before a stream, would find one further on and believe its header).
    if (! verdict.check.known)
        throw RenderError { quoted (shownName) + " is not a readable WAV, AIFF or FLAC file" };

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);

    // The format the name says first, then the others by content.
    std::vector<juce::AudioFormat*> order;
    if (auto* named = formats.findFormatForFileExtension (juce::File::createFileWithoutCheckingPath (fileName).getFileExtension()))
        order.push_back (named);
    for (auto* format : formats)
        if (std::find (order.begin(), order.end(), format) == order.end())
            order.push_back (format);

    std::unique_ptr<juce::AudioFormatReader> reader;
    for (auto* format : order)
    {
        if (! stream->setPosition (0))
            break;
        reader.reset (format->createReaderFor (stream.get(), false));
        if (reader != nullptr)
        {
            stream.release();  // the reader's now
            break;
        }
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
