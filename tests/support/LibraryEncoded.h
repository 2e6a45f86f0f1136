#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <sndfile.h>

#include <memory>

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
    sf_command (file, SFC_SET_CLIPPING, nullptr, SF_TRUE);  // as a recorder would, never wrapping round
    sf_writef_float (file, interleaved.data(), (sf_count_t) (interleaved.size() / (size_t) channels));
    sf_close (file);
    juce::MemoryBlock bytes;
    temp.getFile().loadFileAsData (bytes);
    return bytes;
}

// A file's audio as libsndfile reads it, behind the framework's reader interface (every format
// the renderer takes; the framework's own FLAC and Ogg readers are not in the build). Its samples
// come as floats; bitsPerSample says what the file holds (0 for a lossy codec).
class LibraryReader : public juce::AudioFormatReader
{
public:
    static std::unique_ptr<juce::AudioFormatReader> open (const juce::File& f)
    {
        SF_INFO info {};
        SNDFILE* file = sf_open (f.getFullPathName().toRawUTF8(), SFM_READ, &info);
        if (file == nullptr)
            return nullptr;
        return std::unique_ptr<juce::AudioFormatReader> (new LibraryReader (file, info));
    }

    ~LibraryReader() override { sf_close (file); }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                      int numSamples) override
    {
        std::vector<float> interleaved ((size_t) numSamples * numChannels, 0.0f);
        sf_count_t got = 0;
        if (sf_seek (file, startSampleInFile, SEEK_SET) >= 0)
            got = sf_readf_float (file, interleaved.data(), numSamples);
        for (int ch = 0; ch < numDestChannels; ++ch)
            if (auto* dest = reinterpret_cast<float*> (destChannels[ch]))
                for (int i = 0; i < numSamples; ++i)
                    dest[startOffsetInDestBuffer + i] = i < got && ch < (int) numChannels ? interleaved[(size_t) i * numChannels + (size_t) ch] : 0.0f;
        return true;
    }

private:
    // The container as the library names it: "WAV (Microsoft)", "FLAC (Free Lossless Audio Codec)".
    static juce::String containerName (int format)
    {
        SF_FORMAT_INFO major {};
        major.format = format & SF_FORMAT_TYPEMASK;
        return sf_command (nullptr, SFC_GET_FORMAT_INFO, &major, sizeof (major)) == 0 && major.name != nullptr ? juce::String (major.name) : "?";
    }

    LibraryReader (SNDFILE* f, const SF_INFO& info) : juce::AudioFormatReader (nullptr, containerName (info.format)), file (f)
    {
        sampleRate = info.samplerate;
        numChannels = (unsigned int) info.channels;
        lengthInSamples = info.frames;
        usesFloatingPointData = true;
        switch (info.format & SF_FORMAT_SUBMASK)
        {
            case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: bitsPerSample = 8; break;
            case SF_FORMAT_PCM_16: bitsPerSample = 16; break;
            case SF_FORMAT_PCM_24: bitsPerSample = 24; break;
            case SF_FORMAT_PCM_32: case SF_FORMAT_FLOAT: bitsPerSample = 32; break;
            case SF_FORMAT_DOUBLE: bitsPerSample = 64; break;
            default: bitsPerSample = 0; break;
        }
    }

    SNDFILE* file;
};

// Writes `audio` as libsndfile does, by the file's extension: WAV (32 bits: floating point),
// AIFF or FLAC at `bits`. False when the library refuses.
inline bool writtenByLibrary (const juce::File& f, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    const int subtype = bits == 16 ? SF_FORMAT_PCM_16 : bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT;
    const int container = f.hasFileExtension ("flac") ? SF_FORMAT_FLAC : f.hasFileExtension ("aif;aiff") ? SF_FORMAT_AIFF : SF_FORMAT_WAV;
    std::vector<float> interleaved ((size_t) audio.getNumSamples() * (size_t) audio.getNumChannels());
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            interleaved[(size_t) i * (size_t) audio.getNumChannels() + (size_t) ch] = audio.getSample (ch, i);
    const auto bytes = encodedByLibrary (container | subtype, audio.getNumChannels(), (int) rate, interleaved);
    return bytes.getSize() > 0 && f.replaceWithData (bytes.getData(), bytes.getSize());
}
