/*
 * Keeps float audio between two passes, in memory when it is small enough and otherwise in a
 * temporary file. Chunks are appended, `finish` closes the writing, and `read` then gives a reader
 * that starts from the beginning.
 */
#include "KeptAudio.h"

KeptAudio::KeptAudio (juce::int64 frames, int channels, const juce::File& beside, juce::int64 inMemoryUpTo)
{
    // Computed in 64 bits: ten minutes of 48 kHz stereo already take 230,400,000 bytes.
    const auto bytes = frames * channels * (juce::int64) sizeof (float);
    if (bytes <= inMemoryUpTo)
    {
        memory.ensureSize ((size_t) bytes);
        inMemory = std::make_unique<juce::MemoryOutputStream> (memory, false);
        return;
    }
    onDisk = std::make_unique<SafeWrite> (beside);
    if (! onDisk->openedOk())
        error = onDisk->getError();
}

bool KeptAudio::append (const juce::AudioBuffer<float>& chunk, int frames)
{
    juce::OutputStream* out = inMemory != nullptr ? static_cast<juce::OutputStream*> (inMemory.get())
                                                  : (onDisk != nullptr ? onDisk->stream() : nullptr);
    if (out == nullptr)
        return false;
    // Each chunk is stored channel after channel, not interleaved, so it must be read back with
    // the same frame counts and channels as it was appended.
    for (int ch = 0; ch < chunk.getNumChannels(); ++ch)
        if (! out->write (chunk.getReadPointer (ch), sizeof (float) * (size_t) frames))
            return false;
    return inMemory != nullptr || ! onDisk->stream()->getStatus().failed();
}

bool KeptAudio::finish()
{
    if (inMemory != nullptr)
    {
        inMemory->flush();
        return true;
    }
    // Without an open stream, this succeeds only if a file was handed over before.
    if (onDisk == nullptr || onDisk->stream() == nullptr)
        return diskFile != juce::File();
    onDisk->stream()->flush();
    if (onDisk->stream()->getStatus().failed())
        return false;
    diskFile = onDisk->handOverFile();
    return true;
}

KeptAudio::Reader KeptAudio::read()
{
    // The reader shares the memory without copying it, so this object must outlive it.
    if (inMemory != nullptr)
        return Reader (std::make_unique<juce::MemoryInputStream> (inMemory->getData(), inMemory->getDataSize(), false));
    return Reader (std::make_unique<juce::FileInputStream> (diskFile));
}

bool KeptAudio::Reader::next (juce::AudioBuffer<float>& chunk, int frames)
{
    const auto bytes = (int) sizeof (float) * frames;
    // A short read counts as failure, never as a partial chunk.
    for (int ch = 0; ch < chunk.getNumChannels(); ++ch)
        if (stream == nullptr || stream->read (chunk.getWritePointer (ch), bytes) != bytes)
            return false;
    return true;
}
