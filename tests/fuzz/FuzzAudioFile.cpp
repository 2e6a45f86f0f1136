// libFuzzer target: arbitrary bytes as an audio file handed to the batch renderer, through exactly
// the renderer's path: the strict structure check, format detection by content, the decoder
// (libsndfile), and every sample read in the renderer's chunk size. The file's name ends as
// OLMA_FUZZ_FAMILY says (wav, aiff, flac, w64, ogg, opus or mp3); the seeds are small files of
// that family.
#include "FuzzSupport.h"
#include "InputFile.h"
#include "RenderError.h"
#include "support/LibraryEncoded.h"
#include "support/FrameworkCompat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>

namespace
{
// The renderer reads 32768 samples at a time (64 blocks of 512).
constexpr int rendererChunk = 32768;

// The variable is read once, on the first call, and kept for the whole run. A name seedsFor does
// not know gets the WAV seeds, yet the input's name still ends in that unknown word.
juce::String family()
{
    static const auto f = juce::SystemStats::getEnvironmentVariable ("OLMA_FUZZ_FAMILY", "wav").toLowerCase();
    return f;
}

// --- seeds -----------------------------------------------------------------------------------
using Bytes = std::string;

// Takes the n lowest bytes of v, least significant first, and drops the rest: le (44100, 4) gives
// 44 ac 00 00. n may be at most 4, since shifting a 32-bit value by 32 or more is undefined.
Bytes le (juce::uint32 v, int n)
{
    Bytes b;
    for (int i = 0; i < n; ++i)
        b += (char) ((v >> (8 * i)) & 0xff);
    return b;
}

// The same bytes in the opposite order: be (44100, 4) gives 00 00 ac 44.
Bytes be (juce::uint32 v, int n)
{
    Bytes b;
    for (int i = n - 1; i >= 0; --i)
        b += (char) ((v >> (8 * i)) & 0xff);
    return b;
}

// A container of chunks: RIFF (little-endian sizes) or FORM (big-endian), each padded to even.
Bytes container (bool riff, const char* kind, const std::vector<std::pair<Bytes, Bytes>>& chunks)
{
    // The kind is part of the body, so the outer size counts its four characters, every chunk and
    // every pad byte, but not the outer id or the size field itself.
    Bytes body = kind;
    for (const auto& [id, payload] : chunks)
    {
        // The size field holds the length before padding. A payload of "abc" is written as size 3
        // but takes 12 bytes: id, size, three characters and one pad.
        body += id + (riff ? le ((juce::uint32) payload.size(), 4) : be ((juce::uint32) payload.size(), 4)) + payload;
        if (payload.size() % 2 != 0)
            body += '\0';
    }
    return (riff ? Bytes ("RIFF") + le ((juce::uint32) body.size(), 4) : Bytes ("FORM") + be ((juce::uint32) body.size(), 4)) + body;
}

Bytes samples (int frames, int channels, int bytesPerSample, bool bigEndian)
{
    Bytes b;
    for (int i = 0; i < frames * channels; ++i)
    {
        // A half-scale sine: two bytes per sample give a peak of 0.5 * 32768 = 16384. Going
        // through a signed integer keeps negative values in two's complement, so the low bytes
        // taken below still carry the sign.
        const auto v = (juce::uint32) (juce::int32) (std::sin (0.2 * i) * 0.5 * (double) (1u << (8 * bytesPerSample - 1)));
        b += bigEndian ? be (v, bytesPerSample) : le (v, bytesPerSample);
    }
    return b;
}

Bytes floats (int frames, int channels, bool bigEndian)
{
    Bytes b;
    for (int i = 0; i < frames * channels; ++i)
    {
        const float f = (float) std::sin (0.2 * i) * 0.5f;
        juce::uint32 bits;
        // Copying the bits is the defined way to see a float as an integer; the byte order is then
        // chosen by be or le, whatever the machine's own order.
        std::memcpy (&bits, &f, 4);
        b += bigEndian ? be (bits, 4) : le (bits, 4);
    }
    return b;
}

Bytes wav (int channels, int bits, bool isFloat, std::vector<std::pair<Bytes, Bytes>> extra = {}, int frames = 48)
{
    const int bytes = bits / 8;
    // Format tag 3 is IEEE float and 1 is integer PCM. For two channels of 24 bits the byte rate
    // is 44100 * 2 * 3 = 264600 and the block size 6. Float seeds must ask for 32 bits, because
    // floats() writes four bytes per sample.
    const Bytes fmt = le (isFloat ? 3 : 1, 2) + le ((juce::uint32) channels, 2) + le (44100, 4) + le ((juce::uint32) (44100 * channels * bytes), 4)
                      + le ((juce::uint32) (channels * bytes), 2) + le ((juce::uint32) bits, 2);
    std::vector<std::pair<Bytes, Bytes>> chunks { { "fmt ", fmt } };
    // Extra chunks go between the format and the audio, so a reader has to walk over them to reach
    // the samples.
    for (auto& c : extra)
        chunks.push_back (c);
    chunks.push_back ({ "data", isFloat ? floats (frames, channels, false) : samples (frames, channels, bytes, false) });
    return container (true, "WAVE", chunks);
}

// 44100 Hz as the 80-bit extended float AIFF headers use.
Bytes rate44100()
{
    // The explicit length is needed because the bytes contain zeros, where a plain C string would
    // end. The exponent is 0x400e - 0x3fff = 15 and the mantissa begins 0xac44, giving 0xac44 /
    // 2^15 * 2^15 = 44100.
    return Bytes ("\x40\x0e\xac\x44\x00\x00\x00\x00\x00\x00", 10);
}

Bytes aiff (int channels, int bits, int frames = 48)
{
    const Bytes comm = be ((juce::uint32) channels, 2) + be ((juce::uint32) frames, 4) + be ((juce::uint32) bits, 2) + rate44100();
    // The sound chunk opens with two four-byte fields, offset and block size, both zero here, so
    // the samples follow at once.
    return container (false, "AIFF", { { "COMM", comm }, { "SSND", be (0, 4) + be (0, 4) + samples (frames, channels, bits / 8, true) } });
}

Bytes aifcFloat (int channels, int frames = 48)
{
    // The compression name is a counted string: 0x0c announces twelve characters, and a zero makes
    // the total an even 14. The literal is split because the hex escape would otherwise swallow
    // the digits 32.
    const Bytes comm = be ((juce::uint32) channels, 2) + be ((juce::uint32) frames, 4) + be (32, 2) + rate44100() + "fl32" + Bytes ("\x0c" "32-bit float\0", 14);
    return container (false, "AIFC", { { "FVER", be (0xa2805140u, 4) }, { "COMM", comm },
                                       { "SSND", be (0, 4) + be (0, 4) + floats (frames, channels, true) } });
}

Bytes flac (int channels, int bits, int frames = 600)
{
    std::vector<float> samples ((size_t) (frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            samples[(size_t) (i * channels + ch)] = 0.5f * std::sin (0.05f * (float) i * (float) (ch + 1));
    // Any depth other than 16 is encoded as 24-bit.
    const auto data = encodedByLibrary (SF_FORMAT_FLAC | (bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24), channels, 44100, samples);
    return Bytes (static_cast<const char*> (data.getData()), data.getSize());
}

// A small file as libsndfile writes it (SF_FORMAT_… codes).
Bytes libraryFile (int format, int channels, int frames, int rate = 48000)
{
    std::vector<float> samples ((size_t) (frames * channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin (0.05f * (float) i);
    const auto bytes = encodedByLibrary (format, channels, rate, samples);
    return Bytes (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

std::vector<Bytes> seedsFor (const juce::String& kind)
{
    // The title's size of 5 includes its terminating zero; the extra zero after it is the pad
    // byte, which the size leaves out.
    const Bytes list = Bytes ("INFO") + "INAM" + le (5, 4) + Bytes ("seed\0", 5) + '\0';
    const Bytes bext (602, '\0');
    // One cue point: the count, then its id, position, the chunk it refers to, two zero starts and
    // a sample offset of 10, inside the 48 frames wav() writes by default.
    const Bytes cue = le (1, 4) + le (1, 4) + le (0, 4) + "data" + le (0, 4) + le (0, 4) + le (10, 4);
    if (kind == "aiff")
        return { aiff (1, 16), aiff (2, 16), aiff (2, 24), aiff (1, 8), aifcFloat (1), aifcFloat (2) };
    if (kind == "flac")
        return { flac (1, 16), flac (2, 16), flac (2, 24), flac (1, 24, 5000) };
    // The last two seeds are RF64 and plain WAV, though the input is still named as w64.
    if (kind == "w64")
        return { libraryFile (SF_FORMAT_W64 | SF_FORMAT_PCM_16, 1, 100), libraryFile (SF_FORMAT_W64 | SF_FORMAT_FLOAT, 2, 100),
                 libraryFile (SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 2, 100), libraryFile (SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, 100) };
    if (kind == "ogg")
        return { libraryFile (SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 2000), libraryFile (SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 500) };
    if (kind == "opus")
        return { libraryFile (SF_FORMAT_OGG | SF_FORMAT_OPUS, 1, 2000), libraryFile (SF_FORMAT_OGG | SF_FORMAT_OPUS, 2, 960) };
    if (kind == "mp3")
        return { libraryFile (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 3000), libraryFile (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 1152, 44100) };
    return { wav (1, 16, false), wav (2, 16, false), wav (2, 24, false), wav (1, 32, true), wav (2, 32, true), wav (1, 8, false),
             wav (2, 16, false, { { "LIST", list } }), wav (1, 24, false, { { "bext", bext } }), wav (2, 16, false, { { "cue ", cue } }),
             wav (1, 16, false, { { "odd!", Bytes ("abc", 3) } }) };
}

} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The seeds are built only when OLMA_FUZZ_SEEDS names a folder that holds no files yet;
    // otherwise the lambda is never called.
    fuzz::writeSeedsOnce ([]
    {
        std::vector<juce::MemoryBlock> seeds;
        for (const auto& seed : seedsFor (family()))
            seeds.emplace_back (seed.data(), seed.size());
        return seeds;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto name = "input." + family();
    try
    {
        // The false makes the stream read the fuzzer's bytes in place, which is enough because the
        // reader is gone before this call returns.
        auto reader = openInput (std::make_unique<juce::MemoryInputStream> (data, size, false), name);
        // Whatever opened holds what it promises: uncompressed, no more frames than bytes.
        if (reader->frames < 0 || (! reader->kind.coded && reader->frames > (juce::int64) size))
            std::abort();
        // The samples are thrown away: the loop is there to drive the decoder to the end of the
        // file.
        InputChunks chunks (*reader, rendererChunk);
        while (chunks.next())
        {
        }
    }
    catch (const RenderError&)
    {
        // Refused with its reason, as the batch reports it.
    }
    return 0;
}
