// The renderer's inputs from anywhere: a damaged file is refused with its reason, a whole one reads whole.
#include "InputFile.h"
#include "RenderError.h"
#include "support/LibraryEncoded.h"
#include "support/FrameworkCompat.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

namespace
{
// `seconds` of a tone with a little rough noise, interleaved.
std::vector<float> tone (int channels, double seconds, double rate)
{
    const int length = (int) (seconds * rate);
    std::vector<float> samples ((size_t) length * (size_t) channels);
    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < channels; ++ch)
            samples[(size_t) i * (size_t) channels + (size_t) ch]
                = 0.3f * std::sin (0.01f * (float) i * (float) (ch + 1)) + 0.01f * (float) ((juce::int64) i * 7919 % 13 - 6);
    return samples;
}

// A file of `seconds` of that tone as `format` writes it.
juce::MemoryBlock makeFile (juce::AudioFormat& format, int channels, int bits, double seconds, double rate = 48000.0)
{
    juce::MemoryBlock data;
    {
        auto writer = compat::createWriter (format, std::make_unique<juce::MemoryOutputStream> (data, false), rate, channels, bits);
        if (writer == nullptr)
            return {};
        const auto samples = tone (channels, seconds, rate);
        const int length = (int) samples.size() / channels;
        juce::AudioBuffer<float> buffer (channels, length);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < length; ++i)
                buffer.setSample (ch, i, samples[(size_t) i * (size_t) channels + (size_t) ch]);
        writer->writeFromAudioSampleBuffer (buffer, 0, length);
    }
    return data;
}

// Where the chunk `id` of a RIFF file starts.
size_t chunkAt (const juce::MemoryBlock& file, const char* id)
{
    for (size_t i = 12; i + 4 <= file.getSize(); ++i)
        if (std::memcmp (static_cast<const char*> (file.getData()) + i, id, 4) == 0)
            return i;
    return 0;
}

juce::MemoryBlock firstBytes (const juce::MemoryBlock& whole, size_t n)
{
    return juce::MemoryBlock (whole.getData(), juce::jmin (n, whole.getSize()));
}

// Opens `bytes` as the renderer opens a file, reads every chunk; "" when it reads whole, else why not.
juce::String openAndRead (const juce::MemoryBlock& bytes, const juce::String& name)
{
    try
    {
        auto reader = openInput (std::make_unique<juce::MemoryInputStream> (bytes, false), name);
        InputChunks chunks (*reader, 4096);
        juce::int64 read = 0;
        while (chunks.next())
            read += chunks.length();
        return read == reader->frames ? juce::String() : juce::String ("read ") + juce::String (read);
    }
    catch (const RenderError& e)
    {
        return e.message;
    }
}

// `seconds` of a tone in a format libsndfile writes (SF_FORMAT_… codes), as its bytes.
juce::MemoryBlock makeWithLibrary (int format, int channels, double seconds, int rate = 48000)
{
    std::vector<float> samples ((size_t) (seconds * rate) * (size_t) channels);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * std::sin (0.013f * (float) (i / (size_t) channels)) + 0.05f * std::sin (0.31f * (float) i);
    return encodedByLibrary (format, channels, rate, samples);
}

// Where the first audio frame of a FLAC stream after its metadata starts: its sync code.
size_t firstFlacFrame (const juce::MemoryBlock& flac)
{
    const auto* b = static_cast<const juce::uint8*> (flac.getData());
    for (size_t i = 42; i + 1 < flac.getSize(); ++i)
        if (b[i] == 0xff && (b[i + 1] & 0xfe) == 0xf8)
            return i;
    return 0;
}
} // namespace

TEST (InputFiles, DamagedFilesAreRefusedWithTheirReason)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    const auto wav16 = makeFile (wav, 2, 16, 10.0), aiff24 = makeFile (aiff, 1, 24, 10.0);
    const auto flac24 = encodedByLibrary (SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 48000, tone (2, 2.0, 48000.0));
    ASSERT_GT (wav16.getSize(), 1000u);
    ASSERT_GT (aiff24.getSize(), 1000u);
    ASSERT_GT (flac24.getSize(), 1000u);
    const size_t wavHeader = chunkAt (wav16, "data") + 8, aiffHeader = aiff24.getSize() - 480000 * 3;

    auto corrupt = flac24;
    static_cast<juce::uint8*> (corrupt.getData())[corrupt.getSize() / 2] ^= 0x5a;
    // 64-bit float: the format tag 3 and 64 bits per sample in the format chunk.
    auto float64 = wav16;
    {
        auto* fmt = static_cast<juce::uint8*> (float64.getData()) + chunkAt (wav16, "fmt ") + 8;
        fmt[0] = 3;
        fmt[1] = 0;
        fmt[14] = 64;
        fmt[15] = 0;
    }

    const std::tuple<const char*, juce::MemoryBlock, const char*> cases[] = {
        // A copy cut short, as an interrupted transfer leaves it: 7.6 ms of the 10 s promised.
        { "cut.wav", firstBytes (wav16, wavHeader + 366 * 4), "the file ends after 0.008 s of the 10.0 s its header promises" },
        { "cut-mid-frame.wav", firstBytes (wav16, wavHeader + 366 * 4 + 3), "the file ends after 0.008 s of the 10.0 s its header promises" },
        { "cut-in-header.wav", firstBytes (wav16, 30), "the file ends inside its 'JUNK' chunk" },
        { "cut.aiff", firstBytes (aiff24, aiffHeader + 366 * 3), "the file ends after 0.008 s of the 10.0 s its header promises" },
        { "cut-mid-frame.aiff", firstBytes (aiff24, aiffHeader + 366 * 3 + 2), "the file ends after 0.008 s of the 10.0 s its header promises" },
        { "cut-in-header.aiff", firstBytes (aiff24, 30), "its common chunk is damaged" },
        { "cut-in-header.flac", firstBytes (flac24, 20), "its FLAC header is damaged" },
        { "cut-at-a-frame.flac", firstBytes (flac24, firstFlacFrame (flac24)), "the file ends after 0.000 s of the 2.0 s its header promises" },
        { "cut-mid-frame.flac", firstBytes (flac24, flac24.getSize() / 2), "the FLAC stream is damaged after 1.0" },
        { "corrupt.flac", corrupt, "the FLAC stream is damaged after " },
    };
    for (const auto& [name, bytes, reason] : cases)
    {
        const auto result = openAndRead (bytes, name);
        EXPECT_TRUE (result.contains (reason)) << name << ": " << result;
        EXPECT_TRUE (result.startsWith (juce::String ("'") + name + "': ")) << name << ": " << result;
    }

    // Whole files read whole, named or not by their format.
    for (const auto& [name, bytes] : { std::pair<const char*, juce::MemoryBlock> { "whole.wav", wav16 }, { "whole.aiff", aiff24 },
                                       { "whole.flac", flac24 }, { "misnamed.wav", flac24 }, { "misnamed.flac", aiff24 },
                                       { "float64.wav", float64 } })
        EXPECT_EQ (openAndRead (bytes, name), "") << name;
}

TEST (InputFiles, AHeaderThatClaimsTooMuchIsRefusedBeforeAnythingIsAllocated)
{
    juce::WavAudioFormat wav;
    const auto whole = makeFile (wav, 1, 16, 0.01);
    const auto patched = [&] (size_t offset, std::initializer_list<juce::uint8> bytes)
    {
        auto copy = whole;
        size_t i = offset;
        for (auto b : bytes)
            static_cast<juce::uint8*> (copy.getData())[i++] = b;
        return copy;
    };
    // 65535 channels; a data chunk of 2 GiB in a file of a few hundred bytes.
    const auto format = chunkAt (whole, "fmt "), data = chunkAt (whole, "data");
    EXPECT_TRUE (openAndRead (patched (format + 10, { 0xff, 0xff }), "many.wav").contains ("it has 65535 channels; only mono and stereo are supported"));
    EXPECT_TRUE (openAndRead (patched (data + 4, { 0x00, 0x00, 0x00, 0x80 }), "long.wav").contains ("the file ends after 0.010 s of the 22369.6 s"))
        << openAndRead (patched (data + 4, { 0x00, 0x00, 0x00, 0x80 }), "long.wav");
}

// What people send: every kind the renderer takes reads whole to the frame, and each coded stream
// cut or damaged on the way is refused with its reason as the reading gets there.
TEST (InputFiles, EveryKindReadsWholeAndDamageIsFoundInTheReading)
{
    struct Kind
    {
        const char* name;
        int format;
        bool coded;
    };
    const Kind kinds[] = {
        { "rf64.wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, false },  { "w64.w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT, false },
        { "double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, false }, { "aifc.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, false },
        { "vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, true },  { "opus.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, true },
        { "mp3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, true },
    };
    for (const auto& kind : kinds)
    {
        const auto whole = makeWithLibrary (kind.format, 2, 3.0);
        ASSERT_GT (whole.getSize(), 1000u) << kind.name;
        EXPECT_EQ (openAndRead (whole, kind.name), "") << kind.name;
        const auto reader = openInput (std::make_unique<juce::MemoryInputStream> (whole, false), kind.name);
        EXPECT_EQ (reader->frames, 3 * 48000) << kind.name << ": decoded, as long as what was encoded";
        EXPECT_EQ (reader->channels, 2);

        // Cut in the middle: the header's promise is not kept, or the Ogg stream's last page is missing.
        const auto cut = openAndRead (firstBytes (whole, whole.getSize() * 2 / 3), kind.name);
        EXPECT_TRUE (cut.startsWith (juce::String ("'") + kind.name + "': ")) << kind.name << ": " << cut;
        if (! kind.coded)
            EXPECT_TRUE (cut.contains ("the file ends after")) << kind.name << ": " << cut;
        // Damaged in the middle: a coded stream's decoder meets it, or it decodes to another length.
        if (kind.coded)
        {
            auto damaged = whole;
            for (size_t i = 0; i < 400; ++i)
                static_cast<juce::uint8*> (damaged.getData())[damaged.getSize() / 2 + i] ^= (juce::uint8) (0x5a + i);
            const auto result = openAndRead (damaged, kind.name);
            EXPECT_NE (result, "") << kind.name << " read whole though damaged";
        }
    }
}
