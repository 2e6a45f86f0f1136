/*
 * Checks that a recording can be opened and learned from, then hands its reader to a new object
 * whose task does the long work. That task feeds the file chunk by chunk into the learning, then
 * measures it and settles a proposal. While it runs, the atomic progress is the value to poll; the
 * measure and result are written only at the end.
 */
#include "FileLearning.h"

namespace
{
constexpr int chunkFrames = 32768;

// What the plug-in reads: the framework's own WAV and AIFF readers (it carries no codecs).
struct Readers : juce::AudioFormatManager
{
    Readers()
    {
        // The manager takes ownership of both formats; true makes WAV the default.
        registerFormat (new juce::WavAudioFormat(), true);
        registerFormat (new juce::AiffAudioFormat(), false);
    }
};
} // namespace

juce::String FileLearning::wildcard()
{
    return Readers().getWildcardForAllFormats();
}

bool FileLearning::takesName (const juce::File& file)
{
    return Readers().findFormatForFileExtension (file.getFileExtension()) != nullptr;
}

std::unique_ptr<FileLearning> FileLearning::start (const juce::File& file, const EngineSettings& asSet, const LearnTarget& target,
                                                   juce::String& problem)
{
    Readers formats;
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        problem = file.existsAsFile() ? "Cannot read " + file.getFileName() + ": Learn takes WAV or AIFF files"
                                      : "There is no file " + file.getFileName();
        return nullptr;
    }
    // Empty files and rates under 8000 Hz stop here too, so run() has at least one frame to read.
    if (reader->numChannels < 1 || reader->numChannels > 2 || reader->sampleRate < 8000.0 || reader->lengthInSamples <= 0)
    {
        problem = "Cannot learn from " + file.getFileName() + ": Learn takes a mono or stereo voice";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<FileLearning> (new FileLearning (std::move (reader), asSet, target));
}

// Members initialise in declaration order, so rate and learning can read from the reader already
// moved in.
FileLearning::FileLearning (std::unique_ptr<juce::AudioFormatReader> r, const EngineSettings& settings, const LearnTarget& t)
    : reader (std::move (r)), rate (reader->sampleRate),
      learning (rate, (int) reader->numChannels, settings.clean, reader->lengthInSamples), asSet (settings), target (t),
      task ([this] (const std::atomic<bool>& stop) { run (stop); })
{
}

void FileLearning::run (const std::atomic<bool>& stop)
{
    const int channels = (int) reader->numChannels;
    const auto length = reader->lengthInSamples;
    juce::AudioBuffer<float> chunk (channels, chunkFrames);
    bool whole = true;
    for (juce::int64 start = 0; start < length && ! stop; start += chunkFrames)
    {
        // The last chunk is shorter: 70000 frames are read as 32768, 32768 and 4464.
        const int n = (int) juce::jmin<juce::int64> (chunkFrames, length - start);
        if (! reader->read (&chunk, 0, n, start, true, channels > 1))
        {
            whole = false;
            break;
        }
        learning.add (chunk.getArrayOfReadPointers(), channels, n);
        progress = (float) ((double) (start + n) / (double) length);
    }
    // A failed or stopped read leaves both optionals empty, so part of a file yields no proposal.
    if (whole && ! stop)
    {
        measured = learning.measure();
        result = learning.settle (learning.propose (*measured, target), asSet, &stop);
    }
}
