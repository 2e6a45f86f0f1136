#pragma once

#include <juce_core/juce_core.h>
#include <sndfile.h>

#include <vector>

// Interleaved samples as libsndfile writes them in `format` (SF_FORMAT_… codes): the bytes of the
// file, or none when the library refuses the format. Inputs of the kinds people send, made by the
// field's library rather than by the code under test.
inline juce::MemoryBlock encodedByLibrary (int format, int channels, int rate, const std::vector<float>& interleaved)
{
    const juce::TemporaryFile temp;
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open (temp.getFile().getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (file == nullptr)
        return {};
    sf_writef_float (file, interleaved.data(), (sf_count_t) (interleaved.size() / (size_t) channels));
    sf_close (file);
    juce::MemoryBlock bytes;
    temp.getFile().loadFileAsData (bytes);
    return bytes;
}
