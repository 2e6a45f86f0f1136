/*
 * Opens the writer for one output, then prepares and writes each chunk, adding limited samples to
 * clipped as it goes. The constructor throws if no writer comes back, so write and finish use it
 * untested; finish comes after the last write.
 */
#include "OutputWriter.h"

#include "RenderError.h"
#include "SndfileAudio.h"

OutputWriter::OutputWriter (const juce::File& written, const juce::File& t, const OutputFormat& f, int channels, double rate,
                            juce::int64 frames, juce::uint32 ditherSeed, juce::int64 reservedBytes)
    : target (t), format (f)
{
    juce::String whyNot;
    writer = sndfileAudio::create (written, format.encoding (channels), rate, channels, frames, whyNot, reservedBytes);
    if (writer == nullptr)
        throw RenderError { "cannot write " + juce::String (channels) + " channels at " + juce::String (rate) + " Hz as "
                            + format.describe() + ": " + whyNot };
    // Set only for integer formats; write chooses its path by this alone.
    if (! format.isFloat)
        dither.emplace (format.bits, ditherSeed);
}

void OutputWriter::write (juce::AudioBuffer<float>& chunk, int frames, const InputLevels& input)
{
    bool done = false;
    if (dither)
    {
        // Dithered, rounded and limited (and counted) here: the conversion below is then exact.
        clipped += dither->apply (chunk, frames, input);
        toIntegerSamples (chunk, frames, format.bits, integerStorage, integerChannels, input);
        done = writer->writeIntegers (integerChannels.data(), frames);
    }
    else
    {
        // A lossy codec's decoded samples end at full scale: limited here, and counted.
        if (format.isLossy())
            clipped += limitToFullScale (chunk, frames, input);
        // A float format that is not lossy arrives here unlimited, so samples beyond full scale
        // are passed on unchanged.
        done = writer->write (chunk.getArrayOfReadPointers(), frames);
    }
    if (! done)
        throw RenderError { "writing '" + target.getFullPathName() + "' failed: " + writer->getError() + " (the disk may be full)" };
}

void OutputWriter::finish()
{
    // Frames still held by an encoder can fail here, so this is checked like any write.
    if (! writer->finish())
        throw RenderError { "writing '" + target.getFullPathName() + "' failed: " + writer->getError() + " (the disk may be full)" };
}
