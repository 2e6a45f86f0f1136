// libFuzzer target: arbitrary bytes as a tagged input file, through exactly the renderer's path for
// what a file carries besides its audio: its chunks walked, its tags read (TagLib), and both
// carried into an output of its own family and into a WAV, written into real files. Hostile tags
// (huge pictures, absurd frame sizes, malformed chapters) must be refused or dropped, never crash.
// The input's name ends as OLMA_FUZZ_FAMILY says (mp3, flac, ogg, opus, wav or aiff); the seeds are
// small files of that family, tagged by the tagging library itself.
#include "FuzzSupport.h"
#include "Metadata.h"
#include "RenderError.h"
#include "SndfileAudio.h"
#include "support/LibraryEncoded.h"

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/chapterframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>

namespace
{
juce::String family()
{
    static const auto f = juce::SystemStats::getEnvironmentVariable ("OLMA_FUZZ_FAMILY", "mp3").toLowerCase();
    return f;
}

const juce::File& workFolder()
{
    static const auto folder = []
    {
        auto f = juce::File ("/dev/shm").isDirectory() ? juce::File ("/dev/shm") : juce::File::getSpecialLocation (juce::File::tempDirectory);
        f = f.getChildFile ("ziv-olma-fuzz-tags-" + juce::String (juce::Time::getMillisecondCounter()) + "-" + family());
        f.createDirectory();
        return f;
    }();
    return folder;
}

int sndfileFormat (const juce::String& f)
{
    if (f == "mp3") return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    if (f == "flac") return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    if (f == "ogg") return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (f == "opus") return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    if (f == "aiff") return SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

OutputFormat outputFormat (const juce::String& f)
{
    using C = OutputFormat::Container;
    if (f == "mp3") return { C::mp3, 16, false, 64 };
    if (f == "flac") return { C::flac, 16, false };
    if (f == "ogg") return { C::vorbis, 16, false };
    if (f == "opus") return { C::opus, 16, false, 32 };
    if (f == "aiff") return { C::aiff, 16, false };
    return { C::wav, 16, false };
}

// A small file of the family with a title, a picture and (ID3) a chapter.
juce::MemoryBlock taggedSeed()
{
    std::vector<float> audio (48000 / 10);
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = 0.3f * std::sin (0.05f * (float) i);
    const auto bytes = encodedByLibrary (sndfileFormat (family()), 1, 48000, audio);
    const auto file = workFolder().getChildFile ("seed." + family());
    file.replaceWithData (bytes.getData(), bytes.getSize());
    const auto name = file.getFullPathName().toRawUTF8();
    TagLib::ByteVector picture ("\x89PNG\r\n\x1a\n-not-really-a-picture", 29);
    const auto addId3 = [&] (TagLib::ID3v2::Tag& tag)
    {
        tag.setTitle ("Seed");
        auto* apic = new TagLib::ID3v2::AttachedPictureFrame;
        apic->setMimeType ("image/png");
        apic->setPicture (picture);
        tag.addFrame (apic);
        auto* title = new TagLib::ID3v2::TextIdentificationFrame ("TIT2");
        title->setText ("One");
        TagLib::ID3v2::FrameList embedded;
        embedded.append (title);
        tag.addFrame (new TagLib::ID3v2::ChapterFrame ("c1", 0, 50, 0xffffffffu, 0xffffffffu, embedded));
        auto* gain = new TagLib::ID3v2::UserTextIdentificationFrame ("REPLAYGAIN_TRACK_GAIN", TagLib::StringList ("-3 dB"));
        tag.addFrame (gain);
    };
    const auto addXiph = [&] (TagLib::Ogg::XiphComment& tag, auto&& addPicture)
    {
        tag.setTitle ("Seed");
        tag.addField ("REPLAYGAIN_TRACK_GAIN", "-3 dB");
        auto* p = new TagLib::FLAC::Picture;
        p->setMimeType ("image/png");
        p->setData (picture);
        addPicture (p);
    };
    if (family() == "mp3")
    {
        TagLib::MPEG::File f (name);
        addId3 (*f.ID3v2Tag (true));
        f.save();
    }
    else if (family() == "flac")
    {
        TagLib::FLAC::File f (name);
        addXiph (*f.xiphComment (true), [&f] (TagLib::FLAC::Picture* p) { f.addPicture (p); });
        f.save();
    }
    else if (family() == "ogg")
    {
        TagLib::Ogg::Vorbis::File f (name);
        addXiph (*f.tag(), [&f] (TagLib::FLAC::Picture* p) { f.tag()->addPicture (p); });
        f.save();
    }
    else if (family() == "opus")
    {
        TagLib::Ogg::Opus::File f (name);
        addXiph (*f.tag(), [&f] (TagLib::FLAC::Picture* p) { f.tag()->addPicture (p); });
        f.save();
    }
    else if (family() == "wav")
    {
        TagLib::RIFF::WAV::File f (name);
        addId3 (*f.ID3v2Tag());
        f.InfoTag()->setTitle ("Seed");
        f.save();
    }
    else
    {
        TagLib::RIFF::AIFF::File f (name);
        addId3 (*f.tag());
        f.save();
    }
    juce::MemoryBlock tagged;
    file.loadFileAsData (tagged);
    return tagged;
}

// Carries `input`'s metadata into a fresh output of `format`, as the renderer does.
void carry (const juce::File& input, const OutputFormat& format)
{
    const auto output = workFolder().getChildFile ("out." + juce::String (format.container == OutputFormat::Container::wav ? "wav" : family()));
    try
    {
        juce::FileInputStream in (input);
        const auto found = checkAudioFile (in, AudioFileCheck::Depth::header).check;
        metadata::Carrier carrier (input, found.family, found.chunks, format, 48000.0, 1);
        juce::String whyNot;
        auto writer = sndfileAudio::create (output, format.encoding (1), 48000.0, 1, 480, whyNot, carrier.reservation());
        const auto require = [] (bool condition, const juce::String& what)
        {
            if (! condition)
                std::fprintf (stderr, "broken: %s\n", what.toRawUTF8());
            fuzz::require (condition);
        };
        require (writer != nullptr, "no writer (" + whyNot + ")");
        std::vector<int> silence (480);
        const int* channels[] = { silence.data() };
        require (writer->writeIntegers (channels, 480) && writer->finish(), "writing failed: " + writer->getError());
        carrier.complete (output);
        require (carrier.outcome().describe().isNotEmpty(), "no outcome");
    }
    catch (const RenderError&)
    {
        // Refused with its reason, as the batch reports it.
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::writeSeedsOnce ([] { return std::vector<juce::MemoryBlock> { taggedSeed() }; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto input = workFolder().getChildFile ("input." + family());
    input.replaceWithData (data, size);
    carry (input, outputFormat (family()));
    if (family() != "wav")
        carry (input, outputFormat ("wav"));
    return 0;
}
