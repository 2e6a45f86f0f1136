#include "Metadata.h"

#include "FormatTable.h"

#include "AudioFileCheck.h"
#include "RenderError.h"

#include "common/ProductInfo.h"

#if OLMA_TAGLIB
 #include <taglib/attachedpictureframe.h>
 #include <taglib/chapterframe.h>
 #include <taglib/commentsframe.h>
 #include <taglib/flacfile.h>
 #include <taglib/flacpicture.h>
 #include <taglib/id3v1tag.h>
 #include <taglib/id3v2framefactory.h>
 #include <taglib/id3v2tag.h>
 #include <taglib/infotag.h>
 #include <taglib/mpegfile.h>
 #include <taglib/opusfile.h>
 #include <taglib/textidentificationframe.h>
 #include <taglib/tpropertymap.h>
 #include <taglib/aifffile.h>
 #include <taglib/vorbisfile.h>
 #include <taglib/wavfile.h>
 #include <taglib/xiphcomment.h>
#endif

#include <algorithm>
#include <functional>

namespace metadata
{
namespace
{
using Family = AudioFileCheck::Family;

// Artwork larger than this is no cover but a file hidden in a tag: refused. A metadata chunk
// larger than this is refused likewise.
constexpr size_t largestPicture = 16u << 20;
constexpr juce::int64 largestChunk = 64 << 20;

// The chunks the writer makes itself (format, audio, fillers), never copied.
bool isHousekeeping (const juce::String& id, Family family)
{
    static const juce::StringArray wav { "fmt ", "data", "fact", "PEAK", "JUNK", "junk", "FLLR", "PAD ", "pad ", "ds64" };
    static const juce::StringArray aiff { "COMM", "SSND", "FVER", "JUNK", "PEAK" };
    return (family == Family::aiff ? aiff : wav).contains (id);
}

bool isId3Chunk (const juce::String& id) { return id == "id3 " || id == "ID3 "; }

juce::String familyName (Family family)
{
    const auto* row = formatRow (family);
    return row != nullptr ? juce::String (row->shownName) : juce::String ("this format");
}

// bext: its fixed part, and where version 2 keeps the loudness of the audio it describes.
constexpr size_t bextVersionAt = 346, bextLoudnessAt = 412, bextLoudnessFields = 5, bextHistoryAt = 602;
constexpr juce::uint16 bextLoudnessUnset = 0x7fff;

// The input's bext for the output: everything as it was, the loudness it describes (now stale)
// unset, and one line of coding history for this render.
juce::MemoryBlock amendedBext (const juce::MemoryBlock& raw, const juce::String& renderLine, Outcome& outcome)
{
    if (raw.getSize() < bextHistoryAt)
        return raw;  // shorter than its fixed part: carried as it is
    const auto* bytes = static_cast<const juce::uint8*> (raw.getData());
    juce::MemoryBlock out (bytes, bextHistoryAt);
    auto* fixed = static_cast<juce::uint8*> (out.getData());
    const int version = bytes[bextVersionAt] | (bytes[bextVersionAt + 1] << 8);
    if (version >= 2)
    {
        bool described = false;
        for (size_t i = 0; i < bextLoudnessFields; ++i)
        {
            auto* field = fixed + bextLoudnessAt + 2 * i;
            const int value = field[0] | (field[1] << 8);
            described = described || (value != 0 && value != bextLoudnessUnset);
            field[0] = (juce::uint8) (bextLoudnessUnset & 0xff);
            field[1] = (juce::uint8) (bextLoudnessUnset >> 8);
        }
        if (described)
            outcome.dropped.add ("bext loudness (stale)");
    }
    // The history is text, ended by a NUL or the chunk's end; each line ends in CR LF.
    size_t historyEnd = bextHistoryAt;
    while (historyEnd < raw.getSize() && bytes[historyEnd] != 0)
        ++historyEnd;
    out.append (bytes + bextHistoryAt, historyEnd - bextHistoryAt);
    if (historyEnd > bextHistoryAt && ! (historyEnd >= bextHistoryAt + 2 && bytes[historyEnd - 2] == '\r' && bytes[historyEnd - 1] == '\n'))
        out.append ("\r\n", 2);
    out.append (renderLine.toRawUTF8(), renderLine.getNumBytesAsUTF8());
    return out;
}

// The line of coding history a broadcast chain adds for a step (EBU R98): algorithm, rate, word
// length, mode and the tool.
juce::String codingHistoryLine (const OutputFormat& format, double rate, int channels)
{
    return "A=PCM,F=" + juce::String (juce::roundToInt (rate)) + ",W=" + juce::String (format.bits) + ",M="
           + (channels == 1 ? "mono" : "stereo") + ",T=" + product::name + " " + product::version + "\r\n";
}

// A chunk's bytes in the file's own order: WAV little-endian, AIFF big-endian, padded to even.
void appendChunk (juce::MemoryBlock& into, const juce::String& id, const void* data, size_t size, bool bigEndian)
{
    into.append (id.toRawUTF8(), 4);
    const auto n = (juce::uint32) size;
    const juce::uint8 length[4] = { (juce::uint8) (bigEndian ? n >> 24 : n), (juce::uint8) (bigEndian ? n >> 16 : n >> 8),
                                    (juce::uint8) (bigEndian ? n >> 8 : n >> 16), (juce::uint8) (bigEndian ? n : n >> 24) };
    into.append (length, 4);
    into.append (data, size);
    if ((size & 1) != 0)
        into.append ("", 1);
}

#if OLMA_TAGLIB
bool isStaleLoudness (const TagLib::String& key)
{
    const auto k = key.upper();
    return k.startsWith ("REPLAYGAIN_") || k.startsWith ("R128_") || k.startsWith ("MP3GAIN_") || k == "ITUNNORM";
}

juce::String toJuce (const TagLib::String& s) { return juce::String::fromUTF8 (s.toCString (true)); }

TagLib::FileName fileName (const juce::File& f)
{
   #if JUCE_WINDOWS
    return f.getFullPathName().toWideCharPointer();
   #else
    return f.getFullPathName().toRawUTF8();
   #endif
}

// Whether an ID3 frame describes the audio's loudness, which a render changes.
bool isStaleFrame (TagLib::ID3v2::Frame& frame)
{
    const auto id = frame.frameID();
    if (id == "RVA2" || id == "RVAD" || id == "RGAD" || id == "XRVA")
        return true;
    if (auto* text = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*> (&frame))
        return isStaleLoudness (text->description());
    if (auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*> (&frame))
        return isStaleLoudness (comment->description());
    return false;
}

// A frame as a reader knows it: a user text or comment by its description, any other by its ID.
juce::String frameName (TagLib::ID3v2::Frame& frame)
{
    if (auto* text = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*> (&frame))
        return toJuce (text->description());
    if (auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*> (&frame))
        return toJuce (comment->description());
    const auto id = frame.frameID();
    return juce::String (id.data(), (size_t) id.size());
}

// Whether a picture of `bytes` is too large to carry; one that is, is named in `outcome`.
bool refusedPicture (size_t bytes, Outcome& outcome)
{
    if (bytes <= largestPicture)
        return false;
    outcome.dropped.add ("a picture of " + juce::String ((juce::int64) (bytes >> 20)) + " MB (refused)");
    return true;
}

// A picture as both tag families hold it.
struct Picture
{
    TagLib::String mime, description;
    int type = 3;  // the front cover
    TagLib::ByteVector data;
};
#endif
} // namespace

juce::String Outcome::describe() const
{
    juce::StringArray parts;
    if (! carried.isEmpty())
        parts.add ("carried: " + carried.joinIntoString (", "));
    if (! dropped.isEmpty())
        parts.add ("dropped: " + dropped.joinIntoString (", "));
    if (! notCarried.isEmpty())
        parts.add ("not carried: " + notCarried.joinIntoString ("; "));
    return parts.isEmpty() ? juce::String ("none") : parts.joinIntoString ("; ");
}

// What the input carries, as read.
struct Carrier::Source
{
    juce::File input;
    Family family = Family::none;
    std::vector<AudioFileCheck::Chunk> chunks;
#if OLMA_TAGLIB
    std::unique_ptr<TagLib::File> file;
    TagLib::ID3v2::Tag* id3 = nullptr;
    TagLib::ID3v1::Tag* id3v1 = nullptr;
    TagLib::Ogg::XiphComment* xiph = nullptr;
    TagLib::RIFF::Info::Tag* info = nullptr;
    std::vector<Picture> pictures;  // of a Vorbis-comment file (FLAC's blocks too)
    // What a WAV's own chunks say that tags say too (its bext description as the comment), for
    // outputs of other formats.
    TagLib::PropertyMap fromChunks;

    void open (Outcome& outcome)
    {
        using namespace TagLib;
        const auto name = fileName (input);
        auto nonEmpty = [] (auto* tag) { return tag != nullptr && ! tag->isEmpty() ? tag : nullptr; };
        switch (family)
        {
            case Family::mp3:
            {
                auto f = std::make_unique<MPEG::File> (name, false);
                id3 = f->hasID3v2Tag() ? f->ID3v2Tag() : nullptr;
                id3v1 = f->hasID3v1Tag() ? f->ID3v1Tag() : nullptr;
                file = std::move (f);
                break;
            }
            case Family::flac:
            {
                auto f = std::make_unique<FLAC::File> (name, false);
                xiph = f->hasXiphComment() ? f->xiphComment() : nullptr;
                keepPictures (f->pictureList(), outcome);
                file = std::move (f);
                break;
            }
            case Family::vorbis:
            {
                auto f = std::make_unique<Ogg::Vorbis::File> (name, false);
                xiph = f->tag();
                file = std::move (f);
                break;
            }
            case Family::opus:
            {
                auto f = std::make_unique<Ogg::Opus::File> (name, false);
                xiph = f->tag();
                file = std::move (f);
                break;
            }
            case Family::wav:
            {
                // RF64 and Wave64 are beyond the library: their chunks are still carried as they are.
                auto f = std::make_unique<RIFF::WAV::File> (name, false);
                if (f->isValid())
                {
                    id3 = f->hasID3v2Tag() ? f->ID3v2Tag() : nullptr;
                    info = nonEmpty (f->InfoTag());
                    file = std::move (f);
                }
                break;
            }
            case Family::aiff:
            {
                auto f = std::make_unique<RIFF::AIFF::File> (name, false);
                if (f->isValid())
                {
                    id3 = f->hasID3v2Tag() ? f->tag() : nullptr;
                    file = std::move (f);
                }
                break;
            }
            case Family::none: break;
        }
        if (file != nullptr && ! file->isValid())
        {
            outcome.dropped.add ("tags (the tagging library cannot read them)");
            id3 = nullptr;
            id3v1 = nullptr;
            xiph = nullptr;
            info = nullptr;
        }
        if (xiph != nullptr)
            keepPictures (xiph->pictureList(), outcome);
    }

    void keepPictures (const TagLib::List<TagLib::FLAC::Picture*>& list, Outcome& outcome)
    {
        for (auto* p : list)
        {
            if (refusedPicture ((size_t) p->data().size(), outcome))
                continue;
            pictures.push_back ({ p->mimeType(), p->description(), (int) p->type(), p->data() });
        }
    }

    bool hasTags() const
    {
        return id3 != nullptr || id3v1 != nullptr || (xiph != nullptr && (! xiph->isEmpty() || ! pictures.empty())) || info != nullptr;
    }

    // Every text field, without the stale loudness ones (named in `outcome`).
    TagLib::PropertyMap properties (Outcome& outcome) const
    {
        // ID3 first, then Vorbis comments, then INFO: a field already found keeps its first values.
        TagLib::PropertyMap map;
        for (const auto& found : { id3 != nullptr ? id3->properties() : TagLib::PropertyMap(),
                                   xiph != nullptr ? xiph->properties() : TagLib::PropertyMap(),
                                   info != nullptr ? info->properties() : TagLib::PropertyMap(), fromChunks })
            for (const auto& [key, values] : found)
                if (! map.contains (key))
                    map.insert (key, values);
        TagLib::PropertyMap kept;
        for (const auto& [key, values] : map)
        {
            if (isStaleLoudness (key))
                outcome.dropped.addIfNotAlreadyThere (toJuce (key) + " (stale loudness)");
            else
                kept.insert (key, values);
        }
        return kept;
    }

    // The pictures, whichever family holds them.
    std::vector<Picture> allPictures (Outcome& outcome) const
    {
        auto all = pictures;
        if (id3 != nullptr)
            for (auto* frame : id3->frameList ("APIC"))
                if (auto* apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*> (frame))
                    if (! refusedPicture ((size_t) apic->picture().size(), outcome))
                        all.push_back ({ apic->mimeType(), apic->description(), (int) apic->type(), apic->picture() });
        return all;
    }

    // The input's ID3 frames into `target`, each whole (text, comments, pictures, chapters,
    // lyrics, and frames of kinds the library does not know), but the stale loudness ones.
    void copyId3 (TagLib::ID3v2::Tag& target, Outcome& outcome) const
    {
        const auto* factory = TagLib::ID3v2::FrameFactory::instance();
        int pictureCount = 0, chapterCount = 0;
        for (auto* frame : id3->frameList())
        {
            const auto id = frame->frameID();
            if (isStaleFrame (*frame))
            {
                outcome.dropped.addIfNotAlreadyThere (frameName (*frame) + " (stale loudness)");
                continue;
            }
            if (id == "APIC" && refusedPicture ((size_t) frame->size(), outcome))
                continue;
            auto* copy = factory->createFrame (frame->render(), id3->header());
            if (copy == nullptr)
                continue;
            // A chapter's byte offsets would point into the input's stream: its times place it.
            if (auto* chapter = dynamic_cast<TagLib::ID3v2::ChapterFrame*> (copy))
            {
                chapter->setStartOffset (0xffffffffu);
                chapter->setEndOffset (0xffffffffu);
                ++chapterCount;
            }
            pictureCount += id == "APIC" ? 1 : 0;
            target.addFrame (copy);
        }
        noteCarried (outcome, pictureCount, chapterCount);
    }

    static void noteCarried (Outcome& outcome, int pictures, int chapters)
    {
        outcome.carried.add ("tags");
        if (pictures > 0)
            outcome.carried.add (juce::String (pictures) + (pictures == 1 ? " picture" : " pictures"));
        if (chapters > 0)
            outcome.carried.add (juce::String (chapters) + (chapters == 1 ? " chapter" : " chapters"));
    }

    int chapterCount() const { return id3 != nullptr ? (int) id3->frameList ("CHAP").size() : 0; }

    // What the input carries, into an ID3 tag (MP3, and the ID3 chunk of WAV and AIFF).
    // `withInfo`: the INFO list's fields join the tag (where the list itself is not carried).
    void fillId3 (TagLib::ID3v2::Tag& target, bool withInfo, Outcome& outcome) const
    {
        if (id3 != nullptr)
        {
            copyId3 (target, outcome);
            if (withInfo && (info != nullptr || ! fromChunks.isEmpty()))
            {
                // Fields only the INFO list or the chunks have join those of the ID3 tag.
                auto all = target.properties();
                for (const auto& found : { info != nullptr ? info->properties() : TagLib::PropertyMap(), fromChunks })
                    for (const auto& [key, values] : found)
                        if (! all.contains (key))
                            all.insert (key, values);
                target.setProperties (all);
            }
            return;
        }
        const auto unsupported = target.setProperties (properties (outcome));
        for (const auto& key : unsupported.unsupportedData())
            outcome.notCarried.add (toJuce (key) + " (ID3 has no place for it)");
        const auto pics = allPictures (outcome);
        for (const auto& p : pics)
        {
            auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
            frame->setMimeType (p.mime);
            frame->setDescription (p.description);
            frame->setType ((TagLib::ID3v2::AttachedPictureFrame::Type) p.type);
            frame->setPicture (p.data);
            target.addFrame (frame);
        }
        noteCarried (outcome, (int) pics.size(), 0);
    }

    // What the input carries, into Vorbis comments (FLAC, Ogg Vorbis, Opus); pictures through `addPicture`.
    void fillXiph (TagLib::Ogg::XiphComment& target, const std::function<void (TagLib::FLAC::Picture*)>& addPicture,
                   Family outputFamily, Outcome& outcome) const
    {
        if (xiph != nullptr)
        {
            for (const auto& [key, values] : xiph->fieldListMap())
            {
                if (isStaleLoudness (key))
                {
                    outcome.dropped.addIfNotAlreadyThere (toJuce (key) + " (stale loudness)");
                    continue;
                }
                for (const auto& value : values)
                    target.addField (key, value, false);
            }
        }
        else
        {
            target.setProperties (properties (outcome));
        }
        const auto pics = allPictures (outcome);
        for (const auto& p : pics)
        {
            auto* picture = new TagLib::FLAC::Picture;
            picture->setMimeType (p.mime);
            picture->setDescription (p.description);
            picture->setType ((TagLib::FLAC::Picture::Type) p.type);
            picture->setData (p.data);
            addPicture (picture);
        }
        if (const int chapters = chapterCount(); chapters > 0)
            outcome.notCarried.add (juce::String (chapters) + " chapters (" + familyName (outputFamily) + " has no place for them)");
        noteCarried (outcome, (int) pics.size(), 0);
    }
#endif
};

Carrier::Carrier (const juce::File& input, AudioFileCheck::Family family, const std::vector<AudioFileCheck::Chunk>& chunks,
                  const OutputFormat& outputFormat, double rate, int channels)
    : source (std::make_unique<Source>()), format (outputFormat)
{
    source->input = input;
    source->family = family;
    source->chunks = chunks;
    const auto out = format.family();
    const bool toChunks = out == Family::wav || out == Family::aiff;

    // The chunks: carried as they are into an output of the same family, named as not carried
    // into any other (the tags among them go as tags).
#if OLMA_TAGLIB
    // A WAV or AIFF file's tags are its ID3 chunk, and its INFO list where that is not carried as
    // it is: the tagging library reads the file only when it holds them.
    const auto holds = [&] (auto&& isTag)
    { return std::any_of (source->chunks.begin(), source->chunks.end(), [&] (const AudioFileCheck::Chunk& c) { return isTag (c.id); }); };
    const bool riff = family == Family::wav || family == Family::aiff;
    if (! riff || holds ([] (const juce::String& id) { return isId3Chunk (id); })
        || (out != family && holds ([] (const juce::String& id) { return id == "LIST"; })))
        source->open (result);
    const bool tagsParsed = source->file != nullptr;
#else
    const bool tagsParsed = false;
#endif
    juce::StringArray elsewhere;
    for (const auto& chunk : source->chunks)
    {
        if (isHousekeeping (chunk.id, source->family))
            continue;
        if (tagsParsed && (isId3Chunk (chunk.id) || (chunk.id == "LIST" && out != source->family)))
            continue;  // carried as tags
        if (chunk.id.isEmpty())
        {
            result.notCarried.addIfNotAlreadyThere (source->family == Family::wav ? "a chunk without a name of four letters (WAV has no place for it)"
                                                                                  : "a chunk without a name of four letters");
            continue;
        }
        if (out != source->family)
        {
            elsewhere.addIfNotAlreadyThere (chunk.id.trim());
#if OLMA_TAGLIB
            // bext's description is the file's comment in any other format.
            if (chunk.id == "bext" && chunk.size >= 256)
            {
                juce::FileInputStream in (input);
                char description[257] {};
                if (in.setPosition (chunk.offset) && in.read (description, 256) == 256 && description[0] != 0)
                    source->fromChunks.insert ("COMMENT", TagLib::String (description, TagLib::String::UTF8));
            }
#endif
            continue;
        }
        if (chunk.size > largestChunk)
        {
            result.dropped.add ("the '" + chunk.id + "' chunk of " + juce::String (chunk.size >> 20) + " MB (refused)");
            continue;
        }
        juce::MemoryBlock data;
        juce::FileInputStream in (input);
        if (! in.setPosition (chunk.offset) || in.readIntoMemoryBlock (data, (ssize_t) chunk.size) != (size_t) chunk.size)
            throw RenderError { "'" + input.getFullPathName() + "' cannot be read at byte " + juce::String (chunk.offset) };
        if (chunk.id == "bext")
            data = amendedBext (data, codingHistoryLine (format, rate, channels), result);
        auto& list = chunksBeforeAudio.emplace_back();
        list.id = chunk.id;
        list.data = std::move (data);
        result.carried.add (chunk.id == "LIST" ? "INFO and labels (LIST)" : chunk.id == "cue " ? "cue points" : chunk.id.trim());
    }
    if (! elsewhere.isEmpty())
        result.notCarried.add (elsewhere.joinIntoString (", ") + " (" + familyName (out) + " has no place for "
                               + (elsewhere.size() == 1 ? "it)" : "them)"));

#if OLMA_TAGLIB
    // The tags of a WAV or AIFF output as its ID3 chunk, built here and placed with the others.
    if (toChunks && source->hasTags())
    {
        TagLib::ID3v2::Tag tag;
        source->fillId3 (tag, out != source->family, result);
        if (! tag.isEmpty())
        {
            const auto bytes = tag.render (source->id3 != nullptr && source->id3->header()->majorVersion() == 3
                                               ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4);
            auto& c = chunksBeforeAudio.emplace_back();
            c.id = out == Family::aiff ? "ID3 " : "id3 ";
            c.data.append (bytes.data(), bytes.size());
        }
    }
#else
    if (source->family == Family::mp3 || source->family == Family::flac || source->family == Family::vorbis
        || source->family == Family::opus)
        result.notCarried.add ("tags (this build has no tagging library)");
#endif
}

Carrier::~Carrier() = default;

juce::int64 Carrier::bytesBeforeAudio() const
{
    juce::MemoryBlock all;
    for (const auto& c : chunksBeforeAudio)
        appendChunk (all, c.id, c.data.getData(), c.data.getSize(), false);
    return (juce::int64) all.getSize();
}

void Carrier::complete (const juce::File& written)
{
    if (! chunksBeforeAudio.empty())
        placeChunks (written);
    else if (format.family() != Family::wav && format.family() != Family::aiff)
        addTags (written);
}

void Carrier::placeChunks (const juce::File& written)
{
    const auto reserved = reservation();
    // The writer left a filler chunk of `reserved` bytes before the audio: the chunks take its place,
    // a smaller filler the rest.
    juce::FileInputStream in (written);
    const auto verdict = checkAudioFile (in, AudioFileCheck::Depth::header);
    const auto& chunks = verdict.check.chunks;
    const auto place = std::find_if (chunks.begin(), chunks.end(), [&] (const AudioFileCheck::Chunk& c)
                                     { return c.id == "JUNK" && 8 + c.size == reserved; });
    if (place == chunks.end())
        throw RenderError { "the metadata could not be placed in '" + written.getFullPathName() + "'" };
    const bool bigEndian = format.family() == Family::aiff;
    juce::MemoryBlock all;
    for (const auto& c : chunksBeforeAudio)
        appendChunk (all, c.id, c.data.getData(), c.data.getSize(), bigEndian);
    const auto left = reserved - (juce::int64) all.getSize();
    jassert (left == 0 || left >= 8);
    if (left >= 8)
    {
        juce::MemoryBlock filler ((size_t) (left - 8), true);
        appendChunk (all, "JUNK", filler.getData(), filler.getSize(), bigEndian);
    }
    juce::FileOutputStream outStream (written);
    if (! outStream.openedOk() || ! outStream.setPosition (place->offset - 8) || ! outStream.write (all.getData(), all.getSize()))
        throw RenderError { "writing the metadata of '" + written.getFullPathName() + "' failed (the disk may be full)" };
    outStream.flush();
    if (outStream.getStatus().failed())
        throw RenderError { "writing the metadata of '" + written.getFullPathName() + "' failed (the disk may be full)" };
}

juce::int64 Carrier::reservation() const
{
    if (chunksBeforeAudio.empty())
        return 0;
    // The writer's library takes a filler of four bytes or more, rounded up to four; what is left
    // over after the chunks must hold a filler's header of its own.
    const auto needed = bytesBeforeAudio();
    auto payload = juce::jmax<juce::int64> (4, (needed - 8 + 3) / 4 * 4);
    while (8 + payload - needed != 0 && 8 + payload - needed < 8)
        payload += 4;
    return 8 + payload;
}

void Carrier::addTags (const juce::File& written)
{
#if OLMA_TAGLIB
    using namespace TagLib;
    if (! source->hasTags())
        return;
    const auto out = format.family();
    const auto name = fileName (written);
    bool saved = true;
    const auto pictureInto = [] (auto& holder) { return [&holder] (FLAC::Picture* p) { holder.addPicture (p); }; };
    switch (out)
    {
        case Family::mp3:
        {
            MPEG::File f (name, false);
            source->fillId3 (*f.ID3v2Tag (true), true, result);
            int tags = MPEG::File::ID3v2;
            if (source->id3v1 != nullptr)
            {
                Tag::duplicate (source->id3v1, f.ID3v1Tag (true), true);
                tags |= MPEG::File::ID3v1;
            }
            const auto version = source->id3 != nullptr && source->id3->header()->majorVersion() == 3 ? ID3v2::v3 : ID3v2::v4;
            saved = f.save (tags, File::StripNone, version);
            break;
        }
        case Family::flac:
        {
            FLAC::File f (name, false);
            source->fillXiph (*f.xiphComment (true), pictureInto (f), out, result);
            saved = f.save();
            break;
        }
        case Family::vorbis:
        {
            Ogg::Vorbis::File f (name, false);
            source->fillXiph (*f.tag(), pictureInto (*f.tag()), out, result);
            saved = f.save();
            break;
        }
        case Family::opus:
        {
            Ogg::Opus::File f (name, false);
            source->fillXiph (*f.tag(), pictureInto (*f.tag()), out, result);
            saved = f.save();
            break;
        }
        case Family::wav: case Family::aiff: case Family::none: break;
    }
    if (! saved)
        throw RenderError { "writing the tags of '" + written.getFullPathName() + "' failed (the disk may be full)" };
#else
    juce::ignoreUnused (written);
#endif
}
} // namespace metadata
