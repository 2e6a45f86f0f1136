#include "AudioFileCheck.h"

#include <FLAC/stream_decoder.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr double lowestRate = 8000.0, highestRate = 768000.0;

AudioFileVerdict damaged (juce::String reason)
{
    return { {}, std::move (reason) };
}

juce::String seconds (double s, int decimals)
{
    return juce::String (s, decimals) + " s";
}

// "ends after 0.008 s of the 10.0 s its header promises"
juce::String endsEarly (juce::int64 presentFrames, juce::int64 promisedFrames, double rate)
{
    return "the file ends after " + seconds ((double) presentFrames / rate, 3) + " of the "
           + seconds ((double) promisedFrames / rate, 1) + " its header promises";
}

std::optional<juce::String> unsupportedLayout (int channels, double rate)
{
    if (channels < 1)
        return juce::String ("its header names no channels");
    if (channels > 2)
        return "it has " + juce::String (channels) + " channels; only mono and stereo are supported";
    if (! (rate >= lowestRate && rate <= highestRate))
        return "its sample rate, " + juce::String (rate) + " Hz, is not supported";
    return std::nullopt;
}

bool readAt (juce::InputStream& in, juce::int64 position, void* dest, int bytes)
{
    return in.setPosition (position) && in.read (dest, bytes) == bytes;
}

juce::uint16 le16 (const juce::uint8* p) { return (juce::uint16) (p[0] | (p[1] << 8)); }
juce::uint32 le32 (const juce::uint8* p) { return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24); }
juce::uint64 le64 (const juce::uint8* p) { return (juce::uint64) le32 (p) | ((juce::uint64) le32 (p + 4) << 32); }
juce::uint16 be16 (const juce::uint8* p) { return (juce::uint16) ((p[0] << 8) | p[1]); }
juce::uint32 be32 (const juce::uint8* p) { return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | (juce::uint32) p[3]; }

void putLe (juce::MemoryOutputStream& out, juce::uint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) ((v >> (8 * i)) & 0xff));
}

void putBe (juce::MemoryOutputStream& out, juce::uint64 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.writeByte ((char) ((v >> (8 * i)) & 0xff));
}

// RIFF (or, past 4 GiB, RF64) with a plain format chunk, then the data chunk's header.
juce::MemoryBlock wavHeader (int tag, int channels, double rate, int bits, juce::int64 dataBytes)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    const bool big = dataBytes > 0xffff0000ll;
    const int frameBytes = channels * bits / 8;
    out.write (big ? "RF64" : "RIFF", 4);
    putLe (out, big ? 0xffffffffu : (juce::uint64) (4 + 24 + 8 + dataBytes), 4);
    out.write ("WAVE", 4);
    if (big)
    {
        out.write ("ds64", 4);
        putLe (out, 28, 4);
        putLe (out, (juce::uint64) (4 + 36 + 24 + 8 + dataBytes), 8);
        putLe (out, (juce::uint64) dataBytes, 8);
        putLe (out, (juce::uint64) (dataBytes / frameBytes), 8);
        putLe (out, 0, 4);
    }
    out.write ("fmt ", 4);
    putLe (out, 16, 4);
    putLe (out, (juce::uint64) tag, 2);
    putLe (out, (juce::uint64) channels, 2);
    putLe (out, (juce::uint64) rate, 4);
    putLe (out, (juce::uint64) rate * (juce::uint64) frameBytes, 4);
    putLe (out, (juce::uint64) frameBytes, 2);
    putLe (out, (juce::uint64) bits, 2);
    out.write ("data", 4);
    putLe (out, big ? 0xffffffffu : (juce::uint64) dataBytes, 4);
    out.flush();
    return block;
}

// FORM with the file's own common chunk (its compression named for AIFC), then SSND's header.
juce::MemoryBlock aiffHeader (bool aifc, const juce::uint8* comm, juce::int64 dataBytes)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    const int commSize = aifc ? 24 : 18;
    out.write ("FORM", 4);
    putBe (out, (juce::uint64) (4 + 8 + commSize + 16 + dataBytes), 4);
    out.write (aifc ? "AIFC" : "AIFF", 4);
    out.write ("COMM", 4);
    putBe (out, (juce::uint64) commSize, 4);
    out.write (comm, aifc ? 22 : 18);
    if (aifc)
        putBe (out, 0, 2);  // an empty name for the compression
    out.write ("SSND", 4);
    putBe (out, (juce::uint64) (8 + dataBytes), 4);
    putBe (out, 0, 8);  // offset and block size
    out.flush();
    return block;
}

juce::String chunkName (const juce::uint8* id)
{
    juce::String name;
    for (int i = 0; i < 4; ++i)
        name << (id[i] >= 32 && id[i] < 127 ? (char) id[i] : '?');
    return name;
}

// The 80-bit extended float of an AIFF header's sample rate.
double extendedToDouble (const juce::uint8* p)
{
    const int exponent = ((p[0] & 0x7f) << 8) | p[1];
    juce::uint64 mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa = (mantissa << 8) | p[2 + i];
    if (exponent == 0 || mantissa == 0 || exponent == 0x7fff)
        return 0.0;
    const double value = std::ldexp ((double) mantissa, exponent - 16383 - 63);
    return (p[0] & 0x80) != 0 ? -value : value;
}

// Where the chunks of a RIFF or FORM end: at the size its header gives, when that lies in the
// file. Bytes after it (an ID3 tag a tagger appended, a recorder's padding) belong to no chunk and
// are left alone; a size past the file's end (a cut file, or one a streaming writer never finished)
// leaves the file's end as the limit, where the chunks themselves show what is missing.
juce::int64 chunksEnd (juce::uint64 containerSize, juce::int64 fileSize)
{
    const auto end = 8 + (juce::int64) containerSize;
    return containerSize >= 4 && end <= fileSize ? end : fileSize;
}

AudioFileVerdict checkWav (juce::InputStream& in, juce::int64 fileSize, juce::uint64 riffSize, bool rf64)
{
    bool haveFormat = false, haveData = false;
    int channels = 0, frameBytes = 0, formatTag = 0, bitsPerSample = 0;
    double rate = 0.0;
    juce::int64 frames = 0, dataStart = 0;
    std::optional<juce::uint64> rf64DataSize;
    juce::int64 end = chunksEnd (riffSize, fileSize);

    for (juce::int64 pos = 12; pos + 8 <= end;)
    {
        juce::uint8 head[8];
        if (! readAt (in, pos, head, 8))
            return damaged ("it cannot be read at byte " + juce::String (pos));
        juce::uint64 size = le32 (head + 4);
        const bool isData = std::memcmp (head, "data", 4) == 0;
        if (rf64 && isData && size == 0xffffffffu && rf64DataSize.has_value())
            size = *rf64DataSize;
        const juce::int64 payload = pos + 8;
        const juce::int64 inFile = fileSize - payload;

        if (std::memcmp (head, "ds64", 4) == 0 && size >= 24 && (juce::int64) size <= inFile)
        {
            juce::uint8 ds64[24];
            if (! readAt (in, payload, ds64, 24))
                return damaged ("it cannot be read at byte " + juce::String (payload));
            rf64DataSize = le64 (ds64 + 8);
            end = chunksEnd (le64 (ds64), fileSize);
        }
        else if (std::memcmp (head, "fmt ", 4) == 0)
        {
            if (haveFormat)
                return damaged ("it has two format chunks");
            juce::uint8 fmt[40] {};
            if (size < 16 || (juce::int64) size > inFile || ! readAt (in, payload, fmt, (int) juce::jmin<juce::uint64> (size, 40)))
                return damaged ("its format chunk is damaged");
            int tag = le16 (fmt);
            if (tag == 0xfffe && size >= 26)
                tag = le16 (fmt + 24);  // the extensible format's sub-format
            channels = le16 (fmt + 2);
            rate = (double) le32 (fmt + 4);
            const int bits = le16 (fmt + 14);
            if (auto problem = unsupportedLayout (channels, rate))
                return damaged (*problem);
            const bool integer = tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            // 64-bit float is refused here with its name: the framework's WAV reader takes no such samples.
            if (tag == 3 && bits == 64)
                return damaged ("its samples are 64-bit float, which the renderer does not read yet (convert it to 32-bit float)");
            const bool floating = tag == 3 && bits == 32;
            if (! integer && ! floating)
                return damaged ("its samples are of a kind the renderer does not read (format " + juce::String (tag) + ", "
                                + juce::String (bits) + " bits)");
            frameBytes = channels * bits / 8;
            formatTag = tag;
            bitsPerSample = bits;
            haveFormat = true;
        }
        else if (isData)
        {
            if (haveData)
                return damaged ("it has two data chunks");
            if (! haveFormat)
                return damaged ("its audio comes before its format");
            const juce::int64 promised = (juce::int64) (size / (juce::uint64) frameBytes);
            if ((juce::int64) size > inFile)
                return damaged (endsEarly (juce::jmax<juce::int64> (0, inFile) / frameBytes, promised, rate));
            frames = promised;
            dataStart = payload;
            haveData = true;
        }
        else if ((juce::int64) size > inFile)
        {
            return damaged ("the file ends inside its '" + chunkName (head) + "' chunk");
        }

        pos = payload + (juce::int64) size + (juce::int64) (size & 1);
    }

    if (! haveFormat)
        return damaged ("it has no format chunk");
    if (! haveData)
        return damaged ("it holds no audio data");
    const auto dataBytes = frames * frameBytes;
    return { { frames, rate, channels, true, AudioFileCheck::Family::wav, wavHeader (formatTag, channels, rate, bitsPerSample, dataBytes), dataStart, dataBytes },
             std::nullopt };
}

AudioFileVerdict checkAiff (juce::InputStream& in, juce::int64 fileSize, juce::uint64 formSize, bool aifc)
{
    bool haveCommon = false, haveSound = false;
    int channels = 0, frameBytes = 0;
    double rate = 0.0;
    juce::int64 frames = 0, soundBytes = 0, soundStart = 0;
    bool soundCut = false;
    juce::uint8 common[22] {};
    const juce::int64 end = chunksEnd (formSize, fileSize);

    for (juce::int64 pos = 12; pos + 8 <= end;)
    {
        juce::uint8 head[8];
        if (! readAt (in, pos, head, 8))
            return damaged ("it cannot be read at byte " + juce::String (pos));
        const juce::int64 size = be32 (head + 4);
        const juce::int64 payload = pos + 8;
        const juce::int64 inFile = fileSize - payload;

        if (std::memcmp (head, "COMM", 4) == 0)
        {
            if (haveCommon)
                return damaged ("it has two common chunks");
            juce::uint8 comm[22] {};
            const int needed = aifc ? 22 : 18;
            if (size < needed || size > inFile || ! readAt (in, payload, comm, needed))
                return damaged ("its common chunk is damaged");
            channels = be16 (comm);
            frames = be32 (comm + 2);
            const int bits = be16 (comm + 6);
            rate = extendedToDouble (comm + 8);
            if (auto problem = unsupportedLayout (channels, rate))
                return damaged (*problem);
            int sampleBytes = (bits + 7) / 8;
            if (aifc)
            {
                if (std::memcmp (comm + 18, "fl32", 4) == 0 || std::memcmp (comm + 18, "FL32", 4) == 0)
                    sampleBytes = bits == 32 ? 4 : 0;
                else if (std::memcmp (comm + 18, "NONE", 4) != 0 && std::memcmp (comm + 18, "sowt", 4) != 0
                         && std::memcmp (comm + 18, "twos", 4) != 0)
                    return damaged ("its samples are compressed as '" + chunkName (comm + 18) + "', which the renderer does not read");
            }
            if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || sampleBytes < 1)
                return damaged ("its samples are of a kind the renderer does not read (" + juce::String (bits) + " bits)");
            frameBytes = channels * sampleBytes;
            std::memcpy (common, comm, sizeof (common));
            haveCommon = true;
        }
        else if (std::memcmp (head, "SSND", 4) == 0)
        {
            if (haveSound)
                return damaged ("it has two sound chunks");
            juce::uint8 ssnd[8];
            if (size < 8 || inFile < 8 || ! readAt (in, payload, ssnd, 8))
                return damaged ("its sound chunk is damaged");
            const juce::int64 start = 8 + (juce::int64) be32 (ssnd);
            soundCut = size > inFile;
            soundBytes = juce::jmax<juce::int64> (0, juce::jmin (size, inFile) - start);
            soundStart = payload + start;
            haveSound = true;
        }
        else if (size > inFile)
        {
            return damaged ("the file ends inside its '" + chunkName (head) + "' chunk");
        }

        pos = payload + size + (size & 1);
    }

    if (! haveCommon)
        return damaged ("it has no common chunk");
    if (frames > 0 && ! haveSound)
        return damaged ("it holds no audio data");
    const juce::int64 present = haveSound ? soundBytes / frameBytes : 0;
    if (present < frames)
        return damaged (soundCut ? endsEarly (present, frames, rate)
                                 : "its sound data holds " + seconds ((double) present / rate, 3) + " of the "
                                       + seconds ((double) frames / rate, 1) + " its header promises");
    const auto dataBytes = frames * frameBytes;
    return { { frames, rate, channels, true, AudioFileCheck::Family::aiff, aiffHeader (aifc, common, dataBytes), soundStart, dataBytes }, std::nullopt };
}

// Decodes a whole FLAC stream with the system's libFLAC, counting samples and noting the first error.
struct FlacProbe
{
    explicit FlacProbe (juce::InputStream& s) : in (s) {}

    juce::InputStream& in;
    bool haveInfo = false;
    juce::int64 promised = 0, decoded = 0;
    unsigned channels = 0, rate = 0;
    std::optional<FLAC__StreamDecoderErrorStatus> error;

    static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* self)
    {
        auto& in = static_cast<FlacProbe*> (self)->in;
        const int wanted = (int) juce::jmin<size_t> (*bytes, 1 << 16);
        const int got = in.read (buffer, wanted);
        *bytes = (size_t) juce::jmax (0, got);
        return got <= 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    static FLAC__StreamDecoderSeekStatus seek (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* self)
    {
        return static_cast<FlacProbe*> (self)->in.setPosition ((juce::int64) offset) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                                                                                      : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tell (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* self)
    {
        *offset = (FLAC__uint64) static_cast<FlacProbe*> (self)->in.getPosition();
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus length (const FLAC__StreamDecoder*, FLAC__uint64* bytes, void* self)
    {
        *bytes = (FLAC__uint64) static_cast<FlacProbe*> (self)->in.getTotalLength();
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool eof (const FLAC__StreamDecoder*, void* self)
    {
        return static_cast<FlacProbe*> (self)->in.isExhausted();
    }

    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const*, void* self)
    {
        auto& probe = *static_cast<FlacProbe*> (self);
        probe.decoded += frame->header.blocksize;
        // A stream that has already given more than it promised is damaged: no need to go on.
        return probe.decoded > probe.promised ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* self)
    {
        auto& probe = *static_cast<FlacProbe*> (self);
        if (block->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        probe.haveInfo = true;
        probe.promised = (juce::int64) block->data.stream_info.total_samples;
        probe.channels = block->data.stream_info.channels;
        probe.rate = block->data.stream_info.sample_rate;
    }

    static void errorSeen (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* self)
    {
        auto& probe = *static_cast<FlacProbe*> (self);
        if (! probe.error.has_value())
            probe.error = status;
    }
};

juce::String describe (FLAC__StreamDecoderErrorStatus status)
{
    switch (status)
    {
        case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC: return "it loses sync";
        case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER: return "a frame header is damaged";
        case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH: return "a frame fails its checksum";
        default: return "a frame cannot be decoded";
    }
}

AudioFileVerdict checkFlac (juce::InputStream& in, bool mayBeOther, AudioFileCheck::Depth depth)
{
    if (! in.setPosition (0))
        return damaged ("it cannot be read");
    FlacProbe probe (in);
    std::unique_ptr<FLAC__StreamDecoder, void (*) (FLAC__StreamDecoder*)> decoder (FLAC__stream_decoder_new(), FLAC__stream_decoder_delete);
    if (decoder == nullptr
        || FLAC__stream_decoder_init_stream (decoder.get(), FlacProbe::read, FlacProbe::seek, FlacProbe::tell, FlacProbe::length, FlacProbe::eof,
                                             FlacProbe::write, FlacProbe::metadata, FlacProbe::errorSeen, &probe)
               != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return damaged ("it cannot be decoded (out of memory)");

    FLAC__stream_decoder_process_until_end_of_metadata (decoder.get());
    if (! probe.haveInfo)
        return mayBeOther ? AudioFileVerdict {} : damaged ("its FLAC header is damaged");
    if (auto problem = unsupportedLayout ((int) probe.channels, (double) probe.rate))
        return damaged (*problem);
    if (probe.promised <= 0)
        return damaged ("its FLAC header does not say how long the audio is");
    if (depth == AudioFileCheck::Depth::header)
        return { { probe.promised, (double) probe.rate, (int) probe.channels, true, AudioFileCheck::Family::flac, {}, 0, 0 }, std::nullopt };

    FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
    const double rate = (double) probe.rate;
    if (probe.error.has_value())
        return damaged ("the FLAC stream is damaged after " + seconds ((double) probe.decoded / rate, 3) + ": " + describe (*probe.error));
    if (probe.decoded < probe.promised)
        return damaged (endsEarly (probe.decoded, probe.promised, rate));
    if (probe.decoded > probe.promised)
        return damaged ("the FLAC stream holds more audio than its header promises");
    return { { probe.promised, rate, (int) probe.channels, true, AudioFileCheck::Family::flac, {}, 0, 0 }, std::nullopt };
}
} // namespace

AudioFileVerdict checkAudioFile (juce::InputStream& in, AudioFileCheck::Depth depth)
{
    const auto fileSize = in.getTotalLength();
    juce::uint8 head[12] {};
    if (fileSize < 12 || ! readAt (in, 0, head, 12))
        return {};

    if ((std::memcmp (head, "RIFF", 4) == 0 || std::memcmp (head, "RF64", 4) == 0) && std::memcmp (head + 8, "WAVE", 4) == 0)
        return checkWav (in, fileSize, le32 (head + 4), std::memcmp (head, "RF64", 4) == 0);
    if (std::memcmp (head, "FORM", 4) == 0 && (std::memcmp (head + 8, "AIFF", 4) == 0 || std::memcmp (head + 8, "AIFC", 4) == 0))
        return checkAiff (in, fileSize, be32 (head + 4), std::memcmp (head + 8, "AIFC", 4) == 0);
    if (std::memcmp (head, "fLaC", 4) == 0)
        return checkFlac (in, false, depth);
    if (std::memcmp (head, "ID3", 3) == 0)  // a tag, maybe before a FLAC stream
        return checkFlac (in, true, depth);
    return {};
}
