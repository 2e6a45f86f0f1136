/*
 * Reads and writes audio files through libsndfile, turning its interleaved frames into one array
 * per channel and back. Reading goes through callbacks over a juce::InputStream: open checks what
 * the library found and hands it to a Reader, which throws when a stream is damaged, breaks off
 * or, if coded, runs on past its header's length. Writing goes through a file descriptor: create
 * sets the library's options before any audio, then the Writer keeps its first error until finish
 * reports the outcome. The remaining functions tell which codecs the linked library has.
 */
#include "SndfileAudio.h"

#include "FormatTable.h"

#include <cstring>

#include "RenderError.h"

#include "common/Platform.h"

#include <sndfile.h>

#include <limits>
#include <vector>

namespace sndfileAudio
{
namespace
{
// The library's message without its "Error : " and final stop.
juce::String libraryText (SNDFILE* file)
{
    // With a null file the library gives the error of its last failed open, which is how open and
    // create get their reason.
    auto text = juce::String (sf_strerror (file)).trim();
    if (text.startsWithIgnoreCase ("Error :"))
        text = text.substring (7).trim();
    return text.trimCharactersAtEnd (".");
}

Codec codecOf (int format)
{
    switch (format & SF_FORMAT_TYPEMASK)
    {
        case SF_FORMAT_WAV: case SF_FORMAT_WAVEX: case SF_FORMAT_RF64: case SF_FORMAT_W64: case SF_FORMAT_AIFF:
            return Codec::pcm;
        case SF_FORMAT_FLAC: return Codec::flac;
        case SF_FORMAT_MPEG: return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_MPEG_LAYER_III ? Codec::mp3 : Codec::none;
        case SF_FORMAT_OGG:
            switch (format & SF_FORMAT_SUBMASK)
            {
                case SF_FORMAT_VORBIS: return Codec::vorbis;
                case SF_FORMAT_OPUS: return Codec::opus;
                default: return Codec::none;
            }
        default: return Codec::none;
    }
}

// Vorbis, Opus and MP3 have no sample width of their own and fall to the default, 32-bit float,
// while FLAC reports one of the PCM widths.
SampleKind kindOf (int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: return { 8, false };
        case SF_FORMAT_PCM_16: return { 16, false };
        case SF_FORMAT_PCM_24: return { 24, false };
        case SF_FORMAT_PCM_32: return { 32, false };
        case SF_FORMAT_FLOAT: return { 32, true };
        case SF_FORMAT_DOUBLE: return { 64, true };
        default: return { 32, true };
    }
}

// The library's file access, over a stream of the framework's (a file, or bytes in memory).
sf_count_t streamLength (void* self) { return static_cast<juce::InputStream*> (self)->getTotalLength(); }
sf_count_t streamTell (void* self) { return static_cast<juce::InputStream*> (self)->getPosition(); }

sf_count_t streamSeek (sf_count_t offset, int whence, void* self)
{
    auto& in = *static_cast<juce::InputStream*> (self);
    const sf_count_t base = whence == SEEK_CUR ? in.getPosition() : whence == SEEK_END ? in.getTotalLength() : 0;
    // A damaged header can ask for any offset: one beyond every position fails, never overflows.
    if (offset > std::numeric_limits<sf_count_t>::max() - base)
        return -1;
    const auto target = base + offset;
    // The end itself is a valid target, one byte past it is not: in 1000 bytes, SEEK_END with -100
    // gives 900 and with 1 gives -1.
    if (target < 0 || target > in.getTotalLength() || ! in.setPosition (target))
        return -1;
    return in.getPosition();
}

sf_count_t streamRead (void* destination, sf_count_t count, void* self)
{
    auto& in = *static_cast<juce::InputStream*> (self);
    sf_count_t done = 0;
    // A stream may give less than asked before its end, so the loop goes on until it gives
    // nothing. A request is at most 1 MiB because the stream's read takes an int while `count` is
    // 64-bit.
    while (done < count)
    {
        const int wanted = (int) juce::jmin<sf_count_t> (count - done, 1 << 20);
        const int got = in.read (static_cast<char*> (destination) + done, wanted);
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

sf_count_t noWrite (const void*, sf_count_t, void*) { return 0; }

class Reader : public AudioFileReader
{
public:
    Reader (SNDFILE* f, const SF_INFO& info, std::unique_ptr<juce::InputStream> stream, Codec c, juce::String name)
        : file (f), owned (std::move (stream)), codec (c), shownName (std::move (name))
    {
        sampleRate = (double) info.samplerate;
        channels = info.channels;
        frames = info.frames;
        kind = kindOf (info.format);
        kind.coded = codec != Codec::pcm;
        kind.lossy = codec == Codec::vorbis || codec == Codec::opus || codec == Codec::mp3;
    }

    // Closes the handle while `owned` still exists: members are destroyed after this body, so a
    // callback during the close finds its stream.
    ~Reader() override { sf_close (file); }

    // Fills up to `count` frames per channel and returns how many, 0 at the end. With 1000 frames
    // and position 900, asking for 512 reads 100 and checks the end in the same call, so a caller
    // that stops at the promised length still learns of surplus audio.
    int read (float* const* destination, int count) override
    {
        const int wanted = (int) juce::jmin<juce::int64> (count, frames - position);
        if (wanted <= 0)
        {
            endsWhereItPromised();
            return 0;
        }
        interleaved.resize ((size_t) wanted * (size_t) channels);
        const auto got = (int) sf_readf_float (file, interleaved.data(), wanted);
        if (sf_error (file) != SF_ERR_NO_ERROR)
            throw RenderError { damaged (libraryText (file)) };
        if (got < wanted)
            throw RenderError { named ("the file ends after " + seconds (position + juce::jmax (0, got), 3) + " of the "
                                       + seconds (frames, 1) + " its header promises") };
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < got; ++i)
                destination[ch][i] = interleaved[(size_t) i * (size_t) channels + (size_t) ch];
        position += got;
        if (position == frames)
            endsWhereItPromised();
        return got;
    }

private:
    juce::String seconds (juce::int64 f, int decimals) const { return juce::String ((double) f / sampleRate, decimals) + " s"; }

    // "'take.flac': …", or the reason alone when the reader was given no name.
    juce::String named (const juce::String& reason) const
    {
        return shownName.isEmpty() ? reason : "'" + shownName + "': " + reason;
    }

    // The time is where the failing call began, since `position` moves only after a good read.
    juce::String damaged (const juce::String& why) const
    {
        return named (streamName (codec) + " is damaged after " + seconds (position, 3) + ": " + why);
    }

    // A coded stream that goes on past its promised length is damaged too (its length is what the
    // header says; the rest would be cut off unheard).
    void endsWhereItPromised()
    {
        // Uncompressed files skip this check. For the rest the flag is set before the extra read,
        // so it happens once, though read can come here both with its last frames and on later
        // calls.
        if (checkedEnd || codec == Codec::pcm)
            return;
        checkedEnd = true;
        float extra[8] {};
        const auto more = sf_readf_float (file, extra, 1);
        if (sf_error (file) != SF_ERR_NO_ERROR)
            throw RenderError { damaged (libraryText (file)) };
        if (more > 0)
            throw RenderError { named (streamName (codec) + " holds more audio than its header promises") };
    }

    SNDFILE* file;
    std::unique_ptr<juce::InputStream> owned;
    Codec codec;
    juce::String shownName;
    std::vector<float> interleaved;
    juce::int64 position = 0;
    bool checkedEnd = false;
};

class Writer : public AudioFileWriter
{
public:
    // `descriptor` is the file's, opened by us and closed by us after the library let it go.
    Writer (SNDFILE* f, int descriptorToClose, int channelCount) : file (f), descriptor (descriptorToClose), channels (channelCount) {}
    // Closes what a writer dropped without finish still holds; after finish the handle is null and
    // the descriptor -1, so nothing is closed twice. The library goes first because it may still
    // write to the descriptor.
    ~Writer() override
    {
        if (file != nullptr)
            sf_close (file);
        if (descriptor >= 0)
            platform::closeDescriptor (descriptor);
    }

    bool write (const float* const* source, int count) override
    {
        interleave (source, count, floats);
        return written (sf_writef_float (file, floats.data(), count), count);
    }

    // The library takes an int as full 32-bit scale and keeps its top bits for narrower formats,
    // so samples must be left-aligned: the smallest 24-bit step is 256.
    bool writeIntegers (const int* const* source, int count) override
    {
        interleave (source, count, ints);
        return written (sf_writef_int (file, ints.data(), count), count);
    }

    // No write may follow, as the handle is gone. Both closes run even after an error, and an
    // earlier failed write makes this return false although the closes succeed.
    bool finish() override
    {
        const int result = sf_close (std::exchange (file, nullptr));
        if (result != 0 && error.isEmpty())
            error = sf_error_number (result);
        // Data a network file system had not written yet fails only here.
        if (! platform::closeDescriptor (std::exchange (descriptor, -1)) && error.isEmpty())
            error = "the file system did not complete it";
        return result == 0 && error.isEmpty();
    }

    juce::String getError() const override { return error; }

private:
    // One array per channel into the frame-by-frame order the library takes.
    template <typename Sample>
    void interleave (const Sample* const* source, int count, std::vector<Sample>& into) const
    {
        into.resize ((size_t) count * (size_t) channels);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < count; ++i)
                into[(size_t) i * (size_t) channels + (size_t) ch] = source[ch][i];
    }

    bool written (sf_count_t done, int count)
    {
        if (done == count && sf_error (file) == SF_ERR_NO_ERROR)
            return true;
        if (error.isEmpty())
            error = libraryText (file);
        return false;
    }

    SNDFILE* file;
    int descriptor;
    int channels;
    std::vector<float> floats;
    std::vector<int> ints;
    juce::String error;
};

// WAV's sizes are 32-bit; past them, RF64.
constexpr juce::int64 wavLimitBytes = 0xffff0000ll;

// `dataBytes` matters only for WAV. The limit lies 64 KiB below 4 GiB: stereo 24-bit at 48 kHz,
// 288000 bytes a second, turns to RF64 after a little more than four hours.
int formatCode (const AudioEncoding& f, juce::int64 dataBytes)
{
    using C = AudioEncoding::Container;
    const int linear = f.isFloat ? (f.bits == 64 ? SF_FORMAT_DOUBLE : SF_FORMAT_FLOAT)
                     : f.bits == 8 ? (f.container == C::wav ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8)
                     : f.bits == 16 ? SF_FORMAT_PCM_16
                     : f.bits == 24 ? SF_FORMAT_PCM_24
                                    : SF_FORMAT_PCM_32;
    const auto& row = formatRow (f.container);
    // A coded format ignores `linear`: its code is the table row's, to which FLAC adds its width,
    // 24 for anything but 16.
    if (row.isCoded())
        return row.libraryFormat | (f.container == C::flac ? (f.bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24) : 0);
    // A plain RIFF as long as it fits (deterministic: the library's RF64 adds a timestamped peak
    // chunk), RF64 beyond.
    if (f.container == C::wav && dataBytes >= wavLimitBytes)
        return SF_FORMAT_RF64 | linear;
    return row.libraryFormat | linear;
}

// The library sets an encoder's bitrate as a "compression level" from 0 (best) to 1; these are
// its mappings, inverted, aiming half a unit above the whole number it truncates to.
double compressionFor (const AudioEncoding& f, double rate, int channels)
{
    // Opus at 128 kbps in stereo: 128500 / 2 = 64250 per channel, less 6000 is 58250, over 250000
    // is 0.233, so the level is 0.767. MP3 at 192 kbps and 48 kHz: (320 - 192.5) / 288 = 0.443,
    // which the library maps back to 192.5 and truncates to 192.
    const double kbps = f.bitrateKbps + 0.5;
    if (f.container == AudioEncoding::Container::opus)
        return 1.0 - (kbps * 1000.0 / channels - 6000.0) / 250000.0;  // 6..256 kbps per channel
    const double top = rate >= 32000 ? 320 : rate >= 16000 ? 160 : 64;
    const double bottom = rate >= 32000 ? 32 : 8;
    return (top - kbps) / (top - bottom);
}
} // namespace

juce::String streamName (Codec codec)
{
    switch (codec)
    {
        case Codec::flac: return "the FLAC stream";
        case Codec::vorbis: return "the Ogg Vorbis stream";
        case Codec::opus: return "the Opus stream";
        case Codec::mp3: return "the MP3 stream";
        case Codec::pcm: case Codec::none: break;
    }
    return "the audio";
}

Opened open (juce::InputStream& stream, std::unique_ptr<juce::InputStream> owned, const juce::String& shownName)
{
    static SF_VIRTUAL_IO io { streamLength, streamSeek, streamRead, noWrite, streamTell };
    if (! stream.setPosition (0))
        return { nullptr, Codec::none, "it cannot be read" };
    SF_INFO info {};
    SNDFILE* file = sf_open_virtual (&io, SFM_READ, &info, &stream);
    if (file == nullptr)
        return { nullptr, Codec::none, libraryText (nullptr) };
    const auto codec = codecOf (info.format);
    if (codec == Codec::none || info.frames < 0)
    {
        sf_close (file);
        return { nullptr, Codec::none, "it is of a kind the renderer does not read" };
    }
    // A stream that does not say how long it is (the decoder found no end to count to) cannot be
    // checked for completeness.
    if (info.frames >= SF_COUNT_MAX / 2)
    {
        sf_close (file);
        return { nullptr, codec, "it does not say how long its audio is" };
    }
    // Moving `owned` leaves the stream object where it is, so the address the library holds stays
    // valid in the reader.
    return { std::make_unique<Reader> (file, info, std::move (owned), codec, shownName), codec, {} };
}

// Probes with 24 bits and no data, so WAV asks for plain WAV and not RF64. Both halves of the code
// must be listed: Ogg is one container for Vorbis and Opus, so only the subtype tells them apart.
bool has (AudioEncoding::Container container)
{
    // The library lists the containers and encodings it was built with (its format check does not
    // know what was left out).
    const int code = formatCode ({ container, 24, false }, 0);
    const auto listed = [] (int countCommand, int itemCommand, int format)
    {
        int count = 0;
        sf_command (nullptr, countCommand, &count, sizeof (count));
        for (int i = 0; i < count; ++i)
        {
            SF_FORMAT_INFO info {};
            info.format = i;
            if (sf_command (nullptr, itemCommand, &info, sizeof (info)) == 0 && info.format == format)
                return true;
        }
        return false;
    };
    return listed (SFC_GET_FORMAT_MAJOR_COUNT, SFC_GET_FORMAT_MAJOR, code & SF_FORMAT_TYPEMASK)
        && listed (SFC_GET_FORMAT_SUBTYPE_COUNT, SFC_GET_FORMAT_SUBTYPE, code & SF_FORMAT_SUBMASK);
}

juce::String missingCodecs()
{
    juce::StringArray missing;
    for (const auto& row : formatTable())
        if (row.isCoded() && ! has (row.container))
            missing.add (row.shownName);
    return missing.joinIntoString (", ");
}

juce::String whatThisBuildTakes()
{
    return "it reads and writes only WAV (also RF64), W64 and AIFF; " + missingCodecs() + " wait for a libsndfile built with them";
}

// The format is checked before the target is touched, so a combination the library refuses leaves
// an existing file as it was. Later failures leave the created file in place. The options set
// after the open must come before the first frame.
std::unique_ptr<AudioFileWriter> create (const juce::File& target, const AudioEncoding& format, double rate, int channels,
                                         juce::int64 frames, juce::String& whyNot, juce::int64 reserveBytes)
{
    SF_INFO info {};
    info.samplerate = (int) rate;
    info.channels = channels;
    // The size estimate decides between WAV and RF64, with 1024 bytes added for headers. Ten
    // minutes of stereo 24-bit at 48 kHz give 28800000 * 2 * 3 + 1024 = 172801024 bytes, far below
    // the limit.
    info.format = formatCode (format, frames * channels * (format.bits / 8) + 1024);
    if (! sf_format_check (&info))
    {
        whyNot = "the library cannot write this format at " + juce::String (rate) + " Hz";
        return nullptr;
    }
    const int descriptor = platform::createForWriting (target);
    if (descriptor < 0)
    {
        whyNot = "it cannot be created";
        return nullptr;
    }
    // The library closes the descriptor when it refuses to open; otherwise the writer closes it.
    SNDFILE* file = sf_open_fd (descriptor, SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr)
    {
        whyNot = libraryText (nullptr);
        return nullptr;
    }
    // From here the writer owns handle and descriptor, so the early returns below close both.
    auto writer = std::make_unique<Writer> (file, descriptor, channels);
    // Plain files: no peak chunk (it carries the time of writing: two renders would differ).
    sf_command (file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // A chunk header takes 8 bytes, an ID and a length, so 1024 reserved bytes hold 1016 zeros of
    // filler. Below 8 no chunk is added.
    if (reserveBytes >= 8)
    {
        std::vector<char> filler ((size_t) (reserveBytes - 8));
        SF_CHUNK_INFO chunk {};
        std::memcpy (chunk.id, "JUNK", 4);
        chunk.id_size = 4;
        chunk.datalen = (unsigned) filler.size();
        chunk.data = filler.data();
        if (sf_set_chunk (file, &chunk) != SF_ERR_NO_ERROR)
        {
            whyNot = "the library cannot keep the metadata before the audio";
            return nullptr;
        }
    }
    // Constant mode is set before the level, because the library reads an MP3's level as a bitrate
    // in this mode and as a quality in variable mode.
    if (format.container == AudioEncoding::Container::mp3)
    {
        int mode = SF_BITRATE_MODE_CONSTANT;
        sf_command (file, SFC_SET_BITRATE_MODE, &mode, sizeof (mode));
    }
    // At 0 the encoder keeps its default. The clamp catches the half unit at the top: 320 kbps at
    // 48 kHz computes to -0.0017 and becomes 0, the best level.
    if (format.bitrateKbps > 0)
    {
        double level = juce::jlimit (0.0, 1.0, compressionFor (format, rate, channels));
        if (sf_command (file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof (level)) != SF_TRUE)
        {
            whyNot = "the encoder refuses " + juce::String (format.bitrateKbps) + " kbps";
            return nullptr;
        }
    }
    return writer;
}
} // namespace sndfileAudio
