/*
 * Decides from the first bytes whether a file is a WAV or AIFF kind, whose chunks it walks itself,
 * and hands anything else to the decoding library. checkWav and checkAiff step from chunk to
 * chunk, note the format and where the samples lie, list the other chunks, and end by writing a
 * fresh header that matches the whole frames found. checkCoded checks an Ogg stream's pages, then
 * opens the stream and, at full depth, decodes it. A verdict has three forms: a filled check with
 * `known` set, a damage text, or an empty one for content not recognised.
 */
#include "AudioFileCheck.h"

#include "RenderError.h"
#include "SndfileAudio.h"

#include <cmath>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr double lowestRate = 8000.0, highestRate = 768000.0;

// The check part stays at its defaults, so `known` is false here just as for unrecognised content;
// a caller tells the two apart by whether `damage` holds a text.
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
    // At 48000 Hz, 384 frames of 480000 read as "0.008 s of the 10.0 s". The rate is a divisor, so
    // callers come here after unsupportedLayout has accepted it.
    return "the file ends after " + seconds ((double) presentFrames / rate, 3) + " of the "
           + seconds ((double) promisedFrames / rate, 1) + " its header promises";
}

// Returns nothing when the layout is accepted. Later code leans on this gate: one or two channels
// keep the frame size above zero and fit checkCoded's two channel pointers, and an accepted rate
// can be divided by.
std::optional<juce::String> unsupportedLayout (int channels, double rate)
{
    if (channels < 1)
        return juce::String ("its header names no channels");
    if (channels > 2)
        return "it has " + juce::String (channels) + " channels; only mono and stereo are supported";
    // Written as a negated range so that a rate that is not a number fails too; every comparison
    // with NaN is false.
    if (! (rate >= lowestRate && rate <= highestRate))
        return "its sample rate, " + juce::String (rate) + " Hz, is not supported";
    return std::nullopt;
}

// A short read counts as failure, so after true all of `dest` is filled. The position is set each
// time, which lets callers jump about the stream without tracking where the last read ended.
bool readAt (juce::InputStream& in, juce::int64 position, void* dest, int bytes)
{
    return in.setPosition (position) && in.read (dest, bytes) == bytes;
}

juce::uint16 le16 (const juce::uint8* p) { return (juce::uint16) (p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before its shift: a plain byte promotes to signed int, and
// shifting 0x80 or more left by 24 would reach the sign bit.
juce::uint32 le32 (const juce::uint8* p) { return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24); }
juce::uint64 le64 (const juce::uint8* p) { return (juce::uint64) le32 (p) | ((juce::uint64) le32 (p + 4) << 32); }
juce::uint16 be16 (const juce::uint8* p) { return (juce::uint16) ((p[0] << 8) | p[1]); }
juce::uint32 be32 (const juce::uint8* p) { return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | (juce::uint32) p[3]; }

// Lowest byte first, cutting off whatever lies above `bytes`: 44100 (0xAC44) in 4 bytes becomes 44
// AC 00 00.
void putLe (juce::MemoryOutputStream& out, juce::uint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) ((v >> (8 * i)) & 0xff));
}

// Highest byte first: 44100 in 4 bytes becomes 00 00 AC 44.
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
    // The switch comes 65535 bytes below the 32-bit maximum, so the 36 bytes added for the RIFF
    // size still fit in its field.
    const bool big = dataBytes > 0xffff0000ll;
    const int frameBytes = channels * bits / 8;
    out.write (big ? "RF64" : "RIFF", 4);
    // The size leaves out the first 8 bytes and counts "WAVE" (4), the format chunk (24) and the
    // data chunk's header (8): 1000 data bytes give 1036, in a file of 1044.
    putLe (out, big ? 0xffffffffu : (juce::uint64) (4 + 24 + 8 + dataBytes), 4);
    out.write ("WAVE", 4);
    if (big)
    {
        out.write ("ds64", 4);
        putLe (out, 28, 4);
        // As the RIFF size above, plus 36 for the ds64 chunk itself: its 8-byte header and 28-byte
        // payload. The sizes here are the real ones; the 32-bit fields hold 0xffffffff to point to
        // them.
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
    // Bytes per second: 48000 Hz stereo at 24 bits has 6-byte frames, so 288000.
    putLe (out, (juce::uint64) rate * (juce::uint64) frameBytes, 4);
    putLe (out, (juce::uint64) frameBytes, 2);
    putLe (out, (juce::uint64) bits, 2);
    out.write ("data", 4);
    putLe (out, big ? 0xffffffffu : (juce::uint64) dataBytes, 4);
    // Flushing trims the block to the bytes written. Without it the returned header could carry
    // spare capacity at its end, and the samples that follow would no longer start where the
    // header says.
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
    // Counts the form type (4), the common chunk with its 8-byte header, and 16 for SSND's header,
    // offset and block size. A plain AIFF with 1000 data bytes gives 4 + 8 + 18 + 16 + 1000 =
    // 1046.
    putBe (out, (juce::uint64) (4 + 8 + commSize + 16 + dataBytes), 4);
    out.write (aifc ? "AIFC" : "AIFF", 4);
    out.write ("COMM", 4);
    putBe (out, (juce::uint64) commSize, 4);
    // The bytes are copied unparsed, so frame count, bit depth, the 80-bit rate and the
    // compression type stay exactly as the file has them. AIFC's 22 bytes and the 2-byte empty
    // name make up its 24.
    out.write (comm, aifc ? 22 : 18);
    if (aifc)
        putBe (out, 0, 2);  // an empty name for the compression
    out.write ("SSND", 4);
    putBe (out, (juce::uint64) (8 + dataBytes), 4);
    putBe (out, 0, 8);  // offset and block size
    out.flush();
    return block;
}

// For messages: unprintable bytes become question marks, so there are four characters to show
// whatever the file holds. Chunk ids kept for the caller go through metadataChunkName instead.
juce::String chunkName (const juce::uint8* id)
{
    juce::String name;
    for (int i = 0; i < 4; ++i)
        name << (id[i] >= 32 && id[i] < 127 ? (char) id[i] : '?');
    return name;
}

// A chunk's name as its four letters, or none where they are not all printable (the chunk of a
// damaged or padded file, not one to carry).
juce::String metadataChunkName (const juce::uint8* id)
{
    for (int i = 0; i < 4; ++i)
        if (id[i] < 32 || id[i] > 126)
            return {};
    return juce::String ((const char*) id, 4);
}

// The 80-bit extended float of an AIFF header's sample rate.
double extendedToDouble (const juce::uint8* p)
{
    // Takes the 15 exponent bits, without the sign. For 44100 Hz the exponent is 16398 and the
    // mantissa 0xAC44 followed by 48 zero bits; scaling by 2^(16398 - 16383 - 63) = 2^-48 gives
    // back 44100.
    const int exponent = ((p[0] & 0x7f) << 8) | p[1];
    juce::uint64 mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa = (mantissa << 8) | p[2 + i];
    // Zero, infinity and NaN all come out as 0.0, which unsupportedLayout then refuses as a rate.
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
    // Compared before anything is added: a damaged size can be anything up to 2^64 - 1.
    if (containerSize < 4 || containerSize > (juce::uint64) fileSize)
        return fileSize;
    // The size field does not count the 8 bytes of id and size before it. In a file of 1000 bytes,
    // a size of 900 ends the chunks at 908, and 996 would give 1004, so 1000 is used.
    const auto end = 8 + (juce::int64) containerSize;
    return end <= fileSize ? end : fileSize;
}

// How a WAV-like file lays out its chunks: RIFF and RF64 name them in 4 bytes and count their
// payload in 32 bits, padded to even sizes; Sony's Wave64 names them with 16-byte GUIDs (the 4
// letters, then a suffix) and counts the whole chunk in 64 bits, padded to multiples of 8.
struct ChunkLayout
{
    // `firstChunk` is where the walk starts: 12 is id, size and "WAVE"; 40 is a 16-byte GUID, an
    // 8-byte size and another GUID.
    int headerBytes, alignment;
    juce::int64 firstChunk;
    bool wave64;
};
constexpr ChunkLayout riffLayout { 8, 2, 12, false };
constexpr ChunkLayout wave64Layout { 24, 8, 40, true };
const juce::uint8 wave64Suffix[12] = { 0xf3, 0xac, 0xd3, 0x11, 0x8c, 0xd1, 0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a };

// `head` must hold the layout's whole header: for Wave64 the 12 bytes after the letters are
// compared as well, so a foreign GUID that happens to begin with "data" is not taken for audio.
bool isChunk (const juce::uint8* head, const char* name, const ChunkLayout& layout)
{
    return std::memcmp (head, name, 4) == 0 && (! layout.wave64 || std::memcmp (head + 4, wave64Suffix, 12) == 0);
}

// Walks the chunks once, for RIFF, RF64 and Wave64 alike. The format chunk must come before the
// data chunk, since the data's size is turned into frames on the spot. The walk goes on after the
// data, so chunks behind it are listed and checked too.
AudioFileVerdict checkWav (juce::InputStream& in, juce::int64 fileSize, juce::uint64 riffSize, bool rf64, const ChunkLayout& layout = riffLayout)
{
    bool haveFormat = false, haveData = false;
    int channels = 0, frameBytes = 0, formatTag = 0, bitsPerSample = 0;
    double rate = 0.0;
    juce::int64 frames = 0, dataStart = 0;
    std::optional<juce::uint64> rf64DataSize;
    std::vector<AudioFileCheck::Chunk> chunks;
    // Wave64 counts its header in the file's size.
    juce::int64 end = layout.wave64 ? (riffSize >= 40 && (juce::int64) riffSize <= fileSize ? (juce::int64) riffSize : fileSize)
                                    : chunksEnd (riffSize, fileSize);

    for (juce::int64 pos = layout.firstChunk; pos + layout.headerBytes <= end;)
    {
        juce::uint8 head[24];
        if (! readAt (in, pos, head, layout.headerBytes))
            return damaged ("it cannot be read at byte " + juce::String (pos));
        juce::uint64 size = layout.wave64 ? le64 (head + 16) : le32 (head + 4);
        if (layout.wave64)
        {
            // A Wave64 size includes its own 24-byte header. A smaller one would wrap round to a
            // huge number when the header is taken off.
            if (size < 24)
                return damaged ("its '" + chunkName (head) + "' chunk is damaged");
            size -= 24;
        }
        const bool isData = isChunk (head, "data", layout);
        // In RF64 a 32-bit size of 0xffffffff stands for the 64-bit one in the ds64 chunk, which
        // therefore has to come first. Without one, the number is taken literally.
        if (rf64 && isData && size == 0xffffffffu && rf64DataSize.has_value())
            size = *rf64DataSize;
        const juce::int64 payload = pos + layout.headerBytes;
        const juce::int64 inFile = fileSize - payload;
        // Bounds the size before it is cast to signed: below this limit the casts stay positive,
        // and adding the payload's position and padding cannot overflow.
        if (size > (juce::uint64) std::numeric_limits<juce::int64>::max() / 2)
            return damaged ("its '" + chunkName (head) + "' chunk is damaged");

        if (std::memcmp (head, "ds64", 4) == 0 && size >= 24 && (juce::int64) size <= inFile)
        {
            juce::uint8 ds64[24];
            if (! readAt (in, payload, ds64, 24))
                return damaged ("it cannot be read at byte " + juce::String (payload));
            rf64DataSize = le64 (ds64 + 8);
            // The 64-bit size replaces the header's 32-bit one as the limit. In a file past 4 GiB,
            // 0xffffffff would otherwise be taken as a real size and end the walk at about 4 GiB.
            end = chunksEnd (le64 (ds64), fileSize);
        }
        else if (isChunk (head, "fmt ", layout))
        {
            if (haveFormat)
                return damaged ("it has two format chunks");
            juce::uint8 fmt[40] {};
            // At most 40 bytes are read, however long the chunk is, and a shorter one leaves the
            // rest zero. Sixteen bytes is the smallest that reaches the bit depth at offset 14.
            if (size < 16 || (juce::int64) size > inFile || ! readAt (in, payload, fmt, (int) juce::jmin<juce::uint64> (size, 40)))
                return damaged ("its format chunk is damaged");
            int tag = le16 (fmt);
            // The sub-format's tag is the two bytes at offset 24, hence the need for 26. A shorter
            // extensible chunk keeps 0xfffe and is refused below as an unknown kind.
            if (tag == 0xfffe && size >= 26)
                tag = le16 (fmt + 24);  // the extensible format's sub-format
            channels = le16 (fmt + 2);
            rate = (double) le32 (fmt + 4);
            const int bits = le16 (fmt + 14);
            if (auto problem = unsupportedLayout (channels, rate))
                return damaged (*problem);
            const bool integer = tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool floating = tag == 3 && (bits == 32 || bits == 64);
            if (! integer && ! floating)
                return damaged ("its samples are of a kind the renderer does not read (format " + juce::String (tag) + ", "
                                + juce::String (bits) + " bits)");
            // Bytes in one frame: stereo at 24 bits gives 2 * 24 / 8 = 6. The accepted depths are
            // multiples of 8 and there is at least one channel, so this is 1 or more.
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
            // Whole frames only: 1003 bytes of 4-byte frames promise 250, and the last 3 bytes are
            // left out. The division needs the frame size, which is why the format check stands
            // before it.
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
        else if (std::memcmp (head, "ds64", 4) != 0)
        {
            // A Wave64 chunk whose suffix differs from the common one is listed with an empty id,
            // even if its first four bytes look like letters.
            const bool named = ! layout.wave64 || std::memcmp (head + 4, wave64Suffix, 12) == 0;
            chunks.push_back ({ named ? metadataChunkName (head) : juce::String(), payload, (juce::int64) size });
        }

        // The outer remainder turns a full step into none: for RIFF a size of 5 needs 1 byte and 4
        // needs 0. Wave64's 24-byte header is itself a multiple of 8, so a payload of 13 needs 3.
        const auto padding = (juce::int64) ((layout.alignment - (size % (juce::uint64) layout.alignment)) % (juce::uint64) layout.alignment);
        pos = payload + (juce::int64) size + padding;
    }

    if (! haveFormat)
        return damaged ("it has no format chunk");
    if (! haveData)
        return damaged ("it holds no audio data");
    // Computed from the frames rather than the chunk's size, so the new header and the data length
    // handed on agree and end on a whole frame.
    const auto dataBytes = frames * frameBytes;
    return { { frames, rate, channels, true, AudioFileCheck::Family::wav, wavHeader (formatTag, channels, rate, bitsPerSample, dataBytes), dataStart, dataBytes,
               std::move (chunks) },
             std::nullopt };
}

// Unlike checkWav, accepts the sound chunk before the common chunk: sizes are kept in bytes during
// the walk and compared with the promised frames after it, when the frame size is known.
AudioFileVerdict checkAiff (juce::InputStream& in, juce::int64 fileSize, juce::uint64 formSize, bool aifc)
{
    bool haveCommon = false, haveSound = false;
    int channels = 0, frameBytes = 0;
    double rate = 0.0;
    juce::int64 frames = 0, soundBytes = 0, soundStart = 0;
    bool soundCut = false;
    juce::uint8 common[22] {};
    std::vector<AudioFileCheck::Chunk> chunks;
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
                // Float samples must be declared as 32 bits; any other depth sets the sample size
                // to 0, which the test below refuses. NONE, twos and sowt keep the size from the
                // bit depth, and other types are named in the message.
                if (std::memcmp (comm + 18, "fl32", 4) == 0 || std::memcmp (comm + 18, "FL32", 4) == 0)
                    sampleBytes = bits == 32 ? 4 : 0;
                else if (std::memcmp (comm + 18, "NONE", 4) != 0 && std::memcmp (comm + 18, "sowt", 4) != 0
                         && std::memcmp (comm + 18, "twos", 4) != 0)
                    return damaged ("its samples are compressed as '" + chunkName (comm + 18) + "', which the renderer does not read");
            }
            if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || sampleBytes < 1)
                return damaged ("its samples are of a kind the renderer does not read (" + juce::String (bits) + " bits)");
            frameBytes = channels * sampleBytes;
            // Kept for aiffHeader, which writes these bytes out again. For plain AIFF the last 4
            // are zero and are not written.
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
            // The samples start after the 8 bytes of offset and block size, plus the offset
            // itself.
            const juce::int64 start = 8 + (juce::int64) be32 (ssnd);
            soundCut = size > inFile;
            // What is really there: the smaller of the chunk's size and the rest of the file, less
            // the start, and 0 if the start lies beyond it. A size of 1008 with offset 0 gives
            // 1000 bytes, or 250 frames of 16-bit stereo.
            soundBytes = juce::jmax<juce::int64> (0, juce::jmin (size, inFile) - start);
            soundStart = payload + start;
            haveSound = true;
        }
        else if (size > inFile)
        {
            return damaged ("the file ends inside its '" + chunkName (head) + "' chunk");
        }
        else
        {
            chunks.push_back ({ metadataChunkName (head), payload, size });
        }

        // Odd chunks are followed by one pad byte that their size does not count. A cut sound
        // chunk moves the position past the end, which finishes the walk.
        pos = payload + size + (size & 1);
    }

    if (! haveCommon)
        return damaged ("it has no common chunk");
    // A header that promises no frames is accepted without a sound chunk; the frame count below is
    // then 0 on both sides.
    if (frames > 0 && ! haveSound)
        return damaged ("it holds no audio data");
    const juce::int64 present = haveSound ? soundBytes / frameBytes : 0;
    // A cut chunk alone is no damage: if the promised frames are all present, the file passes.
    // `soundCut` chooses the wording, between a file that ends early and a chunk that is itself
    // too small.
    if (present < frames)
        return damaged (soundCut ? endsEarly (present, frames, rate)
                                 : "its sound data holds " + seconds ((double) present / rate, 3) + " of the "
                                       + seconds ((double) frames / rate, 1) + " its header promises");
    const auto dataBytes = frames * frameBytes;
    return { { frames, rate, channels, true, AudioFileCheck::Family::aiff, aiffHeader (aifc, common, dataBytes), soundStart, dataBytes,
               std::move (chunks) },
             std::nullopt };
}

// PCM maps to none on purpose: checkCoded then treats it as content it does not report on, even
// when the library could open it.
AudioFileCheck::Family familyOf (sndfileAudio::Codec codec)
{
    switch (codec)
    {
        case sndfileAudio::Codec::flac: return AudioFileCheck::Family::flac;
        case sndfileAudio::Codec::vorbis: return AudioFileCheck::Family::vorbis;
        case sndfileAudio::Codec::opus: return AudioFileCheck::Family::opus;
        case sndfileAudio::Codec::mp3: return AudioFileCheck::Family::mp3;
        case sndfileAudio::Codec::pcm: case sndfileAudio::Codec::none: break;
    }
    return AudioFileCheck::Family::none;
}

// Every page of an Ogg stream whole, with the checksum it carries, the last marked as the end: a
// decoder steps over a damaged page (and a stream cut at a page's end looks whole to it).
std::optional<juce::String> oggPagesDamage (juce::InputStream& in)
{
    // The remainders for Ogg's checksum, highest bit first, built on the first call and shared by
    // later ones. Entry 1 is shifted up seven times to the top bit, and the eighth step leaves
    // 0x04c11db7.
    static const auto table = []
    {
        std::array<juce::uint32, 256> t {};
        for (juce::uint32 i = 0; i < 256; ++i)
        {
            juce::uint32 r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    const auto fileSize = in.getTotalLength();
    std::vector<juce::uint8> page;
    bool ended = false;
    for (juce::int64 pos = 0; pos < fileSize;)
    {
        // Room for the fixed 27 bytes and the largest segment table, since the count is one byte.
        // Each table entry is a segment's length, so the body is their sum and a page is at most
        // 27 + 255 + 255 * 255 = 65307 bytes.
        juce::uint8 head[27 + 255];
        if (fileSize - pos < 27 || ! readAt (in, pos, head, 27) || std::memcmp (head, "OggS", 4) != 0)
            return "the Ogg stream is damaged at byte " + juce::String (pos) + " (no page begins there)";
        const int segments = head[26];
        if (! readAt (in, pos + 27, head + 27, segments))
            return juce::String ("the file ends inside an Ogg page");
        juce::int64 body = 0;
        for (int i = 0; i < segments; ++i)
            body += head[27 + i];
        const auto length = 27 + segments + body;
        if (pos + length > fileSize)
            return juce::String ("the file ends inside an Ogg page");
        page.resize ((size_t) length);
        if (! readAt (in, pos, page.data(), (int) length))
            return "it cannot be read at byte " + juce::String (pos);
        const auto carried = le32 (page.data() + 22);
        // The checksum is computed with its own four bytes as zero, so they must be read out first
        // and then cleared; summing them as they stand would make sound pages fail.
        std::memset (page.data() + 22, 0, 4);
        juce::uint32 crc = 0;
        for (auto byte : page)
            crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
        if (crc != carried)
            return "the Ogg stream is damaged at byte " + juce::String (pos) + " (a page fails its checksum)";
        // Overwritten on every page, so after the loop it tells about the last one in the file. An
        // end mark on an earlier page does not count.
        ended = (head[5] & 0x04) != 0;
        pos += length;
    }
    if (! ended)
        return juce::String ("the Ogg stream ends before its last page (the file is cut short)");
    return std::nullopt;
}

// A coded stream (FLAC, Ogg Vorbis, Opus, MP3), through the library that decodes it: what its
// header says, and, read whole, that it decodes without an error to exactly that length.
AudioFileVerdict checkCoded (juce::InputStream& in, AudioFileCheck::Depth depth)
{
    // The pages first: the decoder then reads the stream from its start, undisturbed.
    juce::uint8 magic[4] {};
    if (depth != AudioFileCheck::Depth::header && readAt (in, 0, magic, 4) && std::memcmp (magic, "OggS", 4) == 0)
        if (const auto damage = oggPagesDamage (in))
            return damaged (*damage);
    auto opened = sndfileAudio::open (in, nullptr, {});
    const auto family = familyOf (opened.codec);
    if (opened.reader == nullptr && family != AudioFileCheck::Family::none)
        return damaged (sndfileAudio::streamName (opened.codec) + " cannot be checked: " + opened.problem);
    // Reached when nothing was opened and no family is known, or when something opened that is not
    // a coded stream. The second kind returns an empty verdict below, as does content with neither
    // magic.
    if (opened.reader == nullptr || family == AudioFileCheck::Family::none)
    {
        // Content that begins as one of these streams does but cannot be opened is a damaged one.
        if (! readAt (in, 0, magic, 4))
            return {};
        const auto kind = std::memcmp (magic, "fLaC", 4) == 0 ? "FLAC" : std::memcmp (magic, "OggS", 4) == 0 ? "Ogg" : nullptr;
        if (kind == nullptr || opened.reader != nullptr)
            return {};
        using C = AudioEncoding::Container;
        // Separates a build without the decoder from a broken header, so that an intact file is
        // not called damaged. Either Ogg codec is enough here, since the failed opening did not
        // tell which one the stream holds.
        const bool decodable = kind[0] == 'F' ? sndfileAudio::has (C::flac) : sndfileAudio::has (C::vorbis) || sndfileAudio::has (C::opus);
        if (! decodable)
            return damaged ("this build cannot read " + juce::String (kind) + ": " + sndfileAudio::whatThisBuildTakes());
        return damaged ("its " + juce::String (kind) + " header is damaged (" + opened.problem + ")");
    }
    auto& reader = *opened.reader;
    if (auto problem = unsupportedLayout (reader.channels, reader.sampleRate))
        return damaged (*problem);
    if (reader.frames <= 0)
        return damaged (sndfileAudio::streamName (opened.codec) + " holds no audio, or does not say how long it is");
    if (depth == AudioFileCheck::Depth::whole)
    {
        try
        {
            // One block of 8192 samples per channel, overwritten by each read; the samples are
            // thrown away, as decoding to the end is the whole point. The second pointer has room
            // behind it for stereo only.
            std::vector<float> scratch ((size_t) reader.channels * 8192);
            float* channels[2] = { scratch.data(), scratch.data() + 8192 };
            while (reader.read (channels, 8192) > 0)
            {
            }
        }
        catch (const RenderError& e)
        {
            // A RenderError thrown while decoding becomes the verdict's reason; other exceptions
            // pass through to the caller.
            return damaged (e.message);
        }
    }
    return { { reader.frames, reader.sampleRate, reader.channels, true, family, {}, 0, 0 }, std::nullopt };
}
} // namespace

// `depth` matters to coded streams alone; WAV and AIFF get the same structural walk at every
// depth. Fewer than 12 bytes, or a failed first read, give an empty verdict rather than damage.
AudioFileVerdict checkAudioFile (juce::InputStream& in, AudioFileCheck::Depth depth)
{
    const auto fileSize = in.getTotalLength();
    juce::uint8 head[40] {};
    if (fileSize < 12 || ! readAt (in, 0, head, 12))
        return {};

    if ((std::memcmp (head, "RIFF", 4) == 0 || std::memcmp (head, "RF64", 4) == 0) && std::memcmp (head + 8, "WAVE", 4) == 0)
        return checkWav (in, fileSize, le32 (head + 4), std::memcmp (head, "RF64", 4) == 0);
    if (std::memcmp (head, "FORM", 4) == 0 && (std::memcmp (head + 8, "AIFF", 4) == 0 || std::memcmp (head + 8, "AIFC", 4) == 0))
        return checkAiff (in, fileSize, be32 (head + 4), std::memcmp (head + 8, "AIFC", 4) == 0);
    // Wave64: the GUIDs of "riff" and "wave".
    static const juce::uint8 riffGuid[16] = { 'r', 'i', 'f', 'f', 0x2e, 0x91, 0xcf, 0x11, 0xa5, 0xd6, 0x28, 0xdb, 0x04, 0xc1, 0x00, 0x00 };
    static const juce::uint8 waveGuid[16] = { 'w', 'a', 'v', 'e', 0xf3, 0xac, 0xd3, 0x11, 0x8c, 0xd1, 0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a };
    // Wave64 needs 40 bytes to be recognised, so the head is read again from the start. A shorter
    // file falls through to checkCoded.
    if (fileSize >= 40 && readAt (in, 0, head, 40) && std::memcmp (head, riffGuid, 16) == 0 && std::memcmp (head + 24, waveGuid, 16) == 0)
        return checkWav (in, fileSize, le64 (head + 16), false, wave64Layout);
    return checkCoded (in, depth);
}
